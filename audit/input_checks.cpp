/*
 * Turns the outcome of one analysis run, and the values it read, into findings: why the run
 * stopped, and which input reads well but looks doubtful. lay_out comes first: it matches the
 * statements in reading order to numbered groups, using the counts of group 1 and the load types
 * of group 7. The other checks look up values, places and wording through that Layout, which
 * points into the Reading, so the Reading must outlive it. input_findings sends a failed run to
 * one of three explainers, chosen by its code, and then adds the checks of values, dropped text
 * and line ends. Findings are appended to the caller's vector in the order the checks run.
 */
#include "audit/input_checks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "model/load_kinds.h"
#include "model/refusals.h"
#include "model/store.h"
#include "recio/codes.h"
#include "recio/listread_reader.h"
#include "recio/render.h"

namespace audit {

namespace {

using recio::ReadKind;

// Codes of the analysis program's reader, its arithmetic and its refusals.
constexpr int kBadReal = recio::kCodeBadReal,
              kBadInteger = recio::kCodeBadInteger,
              kStarInParens = recio::kCodeStarInParens,
              kSecondStar = recio::kCodeSecondStar,
              kBadRepeat = recio::kCodeBadRepeat,
              kEndOfFile = recio::kCodeEndOfFile;
constexpr int kDivideByZero = recio::kDivideByZero,
              kIndefinite = recio::kIndefinite;
constexpr int kBadName = recio::kCodeFileName;
using pframe::kCountOutside, pframe::kRestraintOutside,
    pframe::kMemberEndOutside, pframe::kTooManyEquations,
    pframe::kLoadedJointOutside, pframe::kLoadedMemberOutside,
    pframe::kRowsDiffer, pframe::kSkylineTooLarge;

// Phases as the report's locator numbers them.
constexpr int kPhaseAssembly = pframe::PHASE_ASSEMBLY,
              kPhaseLoads = pframe::PHASE_LOADS,
              kPhaseSolver = pframe::PHASE_SOLVER;

bool is_reader_code(int code) { return recio::reader_code(code); }

// Seven significant digits, about what a single-precision value carries, without trailing zeros:
// 6.32455532 gives 6.324555 and 3.0 gives 3.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

// Only 1 takes the form `one`, so 0 is written with `many`.
std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A REAL's whole number as the analysis program takes it, if the INTEGER
// range holds it.
std::optional<long long> whole(double v) {
  const double t = std::trunc(v);
  // The bounds lie one step outside the INTEGER range because t is already truncated: 2147483647.9
  // becomes 2147483647 and passes. The negated test also turns away a NaN, for which both
  // comparisons are false. It must stand before the cast, which is undefined for a value that long
  // long cannot hold.
  if (!(t > -2147483649.0 && t < 2147483648.0)) return std::nullopt;
  return static_cast<long long>(t);
}

// The reader's own rules on a piece of text: the first value it reads, as
// the analysis program would read it into a REAL item.
class TextInput final : public recio::listread::ListInput {
 public:
  // Keeps a view, not a copy, so the characters must outlive this object.
  explicit TextInput(std::string_view text) : text_(text) {}
  int next_char() override {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    if (p_ < text_.size()) return static_cast<unsigned char>(text_[p_++]);
    // Past the last character comes one end of record, and p_ moves on so that each later call
    // gives end of file. Text "12" is therefore handed out as '1', '2', end of record, end of
    // file.
    if (p_++ == text_.size()) return recio::detail::kEndOfRecord;
    return recio::detail::kEndOfFile;
  }
  struct Failed {};
  // The reader must not go on after a failure, so this leaves it by an exception, which
  // number_word catches and takes as "not a number".
  [[noreturn]] void fail(int, int) override { throw Failed{}; }

 private:
  std::string_view text_;
  std::size_t p_ = 0;
};

// Where text's first word begins, if that word reads as a number that has a
// digit (a lone sign or point reads as 0 too, but nobody writes one as a
// value). A word that does not read (a letter, an apostrophe) is a comment.
std::optional<std::size_t> number_word(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // The reader gets the whole text, leading blanks included, and stops by its own rules. The word
  // is cut out separately below, just to look for a digit.
  TextInput input(text);
  recio::listread::ListReader reader(input);
  // A null leaves the NaN, which the reader never gives.
  float value = std::nanf("");
  try {
    reader.begin();
    reader.read_real(value);
  } catch (const TextInput::Failed&) {
    return std::nullopt;
  }
  if (std::isnan(value)) return std::nullopt;
  // A value needs a digit in its word.
  const std::size_t word_end = text.find_first_of(" \t,/", first);
  // With no separator after the word, word_end is npos and the count is still larger than what is
  // left, so substr takes the rest. A text that starts with a comma or slash gives an empty word,
  // which has no digit.
  const std::string_view word = text.substr(first, word_end - first);
  if (word.find_first_of("0123456789") == std::string_view::npos)
    return std::nullopt;
  if (text[first] == ',' || text[first] == '/') return std::nullopt;
  return first;
}

// Whether a word, not a number, follows the number at `at`: `20 kN down at
// joint 2` is a comment that starts with a number. A number alone, or one
// followed by more numbers, is a value the reader drops.
bool word_follows(std::string_view text, std::size_t at) {
  const std::size_t word_end = text.find_first_of(" \t,/", at);
  // The number runs to the end of the text, so nothing follows it.
  if (word_end == std::string_view::npos) return false;
  const std::size_t next = text.find_first_not_of(" \t", word_end);
  if (next == std::string_view::npos || text[next] == ',' || text[next] == '/')
    return false;
  // Just the one word after the number decides: `20 kN down` gives true, while `20 30 kN` gives
  // false because 30 is itself a number.
  return !number_word(text.substr(next));
}

// A code of 0 stands for "use the rule's own code"; callers that explain a failed run pass the
// run's code instead, so that the finding carries the code pframe ended with.
Finding make(const char* rule_name, Location where, std::string message,
             int code = 0) {
  Finding f;
  f.rule = &rule(rule_name);
  f.code = code != 0 ? code : f.rule->code;
  f.where = where;
  f.message = std::move(message);
  return f;
}

// The analysis program's message without the file part it adds.
std::string own_words(const Analysis& a) {
  std::string m = a.message;
  // Searches from the end, so that the same words earlier in the message stay and only the last
  // such part is cut.
  const std::size_t in_file = m.rfind(" in file ");
  if (in_file != std::string::npos) m.erase(in_file);
  return m;
}

// ---------------------------------------------------------------------------
// The reader's failure.

// What a user cannot see in the text of a value that does not read.
std::string invisible_causes(const std::string& text, bool integer) {
  std::string causes;
  const auto add = [&](const std::string& c) {
    causes += causes.empty() ? ": " : "; ";
    causes += c;
  };
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    add("the file begins with a UTF-8 byte-order mark (bytes EF BB BF); save "
        "it without one");
  if (text.find('\r') != std::string::npos)
    add("a CR alone does not end a line here, so two lines run together; save "
        "the file with LF or CR LF line ends");
  bool outside_ascii = false;
  // Plain char may be signed, and a byte such as 0xA0 would then compare as negative without the
  // cast.
  for (const char c : text)
    outside_ascii = outside_ascii || static_cast<unsigned char>(c) >= 0x80;
  // The byte-order mark consists of bytes above 0x80 itself, so without this second test one mark
  // would be reported as two causes.
  if (outside_ascii && text.rfind("\xEF\xBB\xBF", 0) != 0)
    add("it holds a byte outside ASCII (a non-breaking space or a typographic "
        "minus looks like a blank or a sign)");
  // A letter O or l written for a digit.
  std::string digits = text;
  bool replaced = false;
  // Builds what the user may have meant: "1O0" becomes "100" and "l2" becomes "12". The hint is
  // given only if the result reads under the reader's own parser, so ordinary words with an o or l
  // in them do not raise it.
  for (char& c : digits) {
    if (c == 'O' || c == 'o') c = '0', replaced = true;
    if (c == 'l') c = '1', replaced = true;
  }
  if (replaced) {
    // The parsed numbers are dropped; only whether they parse matters.
    std::int32_t i = 0;
    double r = 0;
    const bool reads =
        integer
            ? recio::listread::parse_integer(digits.data(), digits.size(), i)
            : recio::listread::parse_real(digits.data(), digits.size(), r);
    if (reads)
      add("a letter O or l stands among the digits (" + quoted(digits) +
          " would read)");
  }
  return causes;
}

// A number that is well written but too large for its item: a REAL beyond
// the single-precision range, an INTEGER beyond 32 bits. "" where the text
// is no plain number.
std::string too_large(const std::string& text, bool integer) {
  // A repeat count is cut off first, so that 3*1E40 is judged by its value 1E40. The filter on
  // characters after it also keeps out words the C library would take as numbers, such as inf, nan
  // or hexadecimal.
  std::string t = text;
  if (const std::size_t star = t.find('*'); star != std::string::npos)
    t.erase(0, star + 1);
  if (t.empty() || t.find_first_not_of("0123456789+-.EeDdQq") !=
                       std::string::npos)
    return "";
  if (integer) {
    // The search starts after a leading sign, so any other sign, point or exponent letter means
    // that the text is no plain integer.
    if (t.find_first_not_of("0123456789", t[0] == '+' || t[0] == '-') !=
        std::string::npos)
      return "";
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a small number look too large.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // A number beyond even 64 bits comes back as the nearest limit with errno set, so it is
    // reported like 3000000000, which fits in long long but not in 32 bits. A sign alone leaves
    // `end` at the start and returns "".
    if (*end != '\0' || (errno == 0 && v >= INT32_MIN && v <= INT32_MAX))
      return "";
    return " (it is beyond the INTEGER range, -2147483648 to 2147483647)";
  }
  // The exponent letters the reader takes, and the exponent that follows a
  // mantissa with its sign alone (1.0+39), as the C library writes them.
  for (char& c : t)
    if (c == 'D' || c == 'd' || c == 'Q' || c == 'q') c = 'E';
  // Turns 1.0+39 into 1.0E+39. The search starts at the second character so that the sign of the
  // number itself is not taken for that of the exponent.
  if (t.find_first_of("Ee") == std::string::npos)
    if (const std::size_t sign = t.find_first_of("+-", 1);
        sign != std::string::npos)
      t.insert(sign, "E");
  char* end = nullptr;
  // On overflow strtod gives infinity, which also exceeds the float limit, so 1E400 is caught just
  // as 1E39 is.
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' ||
      !(std::fabs(v) > std::numeric_limits<float>::max()))
    return "";
  return " (it is beyond the single-precision range: a REAL holds at most "
         "3.4E+38 in size)";
}

// Tells likely comment text from a damaged number. Digits, signs, points and apostrophes give
// false, since a value can begin with them.
bool starts_with_word(const std::string& text) {
  if (text.empty()) return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' ||
         c == '!' || c == ';' || c == '%';
}

// Explains a value that the reader could not take. The run supplies the code, the Reading supplies
// the item and its place; the result is one finding, under a rule for the end of the file, for a
// comment in the wrong place or for an unreadable value.
void reader_failure(const Analysis& a, const Reading& reading,
                    const Layout& layout, const Lines& lines,
                    std::vector<Finding>& out) {
  // The place in the Reading belongs to the run's failure only if both carry the same code.
  // Otherwise the finding gives the run's own words and no place.
  if (!reading.failure || reading.failure->code != a.code) {
    out.push_back(make("unreadable-value", {}, own_words(a), a.code));
    return;
  }
  const ReadFailure& f = *reading.failure;
  const int st = f.item.statement;
  // Statements count from 1 and groups are stored from 0. A statement outside the layout gets a
  // default group.
  const Layout::Group g =
      st >= 1 && st <= static_cast<int>(layout.groups.size())
          ? layout.groups[static_cast<std::size_t>(st - 1)]
          : Layout::Group{};
  const std::string where = layout.describe(g.number, f.item.index, st);
  if (a.code == kEndOfFile) {
    // describe puts a comma after the name of the group, so cutting there leaves "group 4" of
    // "group 4, X of joint 3". A text without a comma is kept whole.
    std::string m = "the file ends inside " + where.substr(0, where.find(','));
    if (g.number != 0) {
      const int needed = layout.values_needed(g.number, st);
      // The index is that of the item being read when the file ended, so index - 1 values had
      // arrived. If a group needs 6 values and the end comes at item 5, then 6 - 4 = 2 are
      // missing.
      const int missing = needed - (f.item.index - 1);
      if (needed > 0)
        m += ": it needs " + plural(needed, "value", "values") + " and " +
             plural(missing, "is", "are") + " missing";
    }
    if (!f.item.text.empty())
      m += " (a value in apostrophes or parentheses is not closed: " +
           quoted(f.item.text) + ")";
    out.push_back(make("end-of-file", lines.past_end, m, a.code));
    return;
  }
  const std::string& text = f.item.text;
  std::string m;
  const char* rule_name = "unreadable-value";
  // A leading letter alone does not make a comment: O5 reads as 05 once the O is a zero, so
  // invisible_causes has something to say and the text is treated as a mistyped value below.
  if (starts_with_word(text) &&
      invisible_causes(text, f.item.integer).empty()) {
    rule_name = "comment-inside-group";
    m = "text " + quoted(text) + " stands where pframe reads " + where +
        ": text may only follow the last value of a group";
  } else {
    switch (a.code) {
      case kBadInteger:
      case kBadReal:
        // Text at the length limit skips this explanation and gets the remark on length further
        // down. The break leaves the switch, so the message is not overwritten by the general one.
        if (const std::string large = too_large(text, a.code == kBadInteger);
            !large.empty() && text.size() < recio::listread::kValueMax) {
          m = quoted(text) + " is too large, for " + where + large;
          break;
        }
        m = quoted(text) +
            (a.code == kBadInteger ? " is not a whole number, for "
                                   : " is not a number, for ") +
            where;
        if (text.size() >= recio::listread::kValueMax)
          m += " (a value holds at most 132 characters)";
        break;
      case kStarInParens:
        m = "an asterisk inside parentheses in " + quoted(text) + ", for " +
            where;
        break;
      case kSecondStar:
        m = "two asterisks in one value " + quoted(text) + ", for " + where;
        break;
      default:  // kBadRepeat
        // One code covers two failures, and the asterisk tells them apart: with it the repeat
        // count is bad, without it the value in apostrophes is.
        if (text.find('*') != std::string::npos)
          m = "the repeat count of " + quoted(text) +
              " is not a whole number (r*value repeats the value r times), "
              "for " +
              where;
        else
          m = "a number in apostrophes " + quoted(text) +
              " cannot be read as a REAL, for " + where;
        break;
    }
    // Added to whichever message the switch chose; it is empty when no hidden cause is found.
    m += invisible_causes(text, f.item.integer);
  }
  out.push_back(make(rule_name, f.item.where, m, a.code));
}

// ---------------------------------------------------------------------------
// Refusals of data outside the model: pframe names what and why; the place
// is that of the first value its checks refuse, in the order they check.

void refusal(const Analysis& a, const Layout& L, std::vector<Finding>& out) {
  // A value that was not read gives nullopt, so the loops below pass over it and need no check of
  // how far the reading came.
  const auto value = [&](int group, int index) -> std::optional<double> {
    const Item* it = L.item(group, index);
    if (it == nullptr) return std::nullopt;
    return it->value;
  };
  const auto at = [&](int group, int index) -> Location {
    const Item* it = L.item(group, index);
    return it != nullptr ? it->where : Location{};
  };
  Location where;
  std::string place;
  // Setting `place` also ends the search: each loop runs while it is empty, and describe gives a
  // non-empty text, so the first match is kept.
  const auto found = [&](int group, int index) {
    where = at(group, index);
    place = L.describe(group, index);
  };
  switch (a.code) {
    case kCountOutside:
      // k picks both the item of group 1 and the entry of kCounts, so the two must stay in the
      // same order.
      for (int k = 1; k <= 5 && place.empty(); ++k) {
        const auto v = value(1, k);
        if (v && pframe::count_outside(*v, pframe::kCounts[k - 1].capacity))
          found(1, k);
      }
      break;
    case kRestraintOutside:
      for (int i = 1; i <= L.MJ && place.empty(); ++i)
        for (int j = 1; j <= 3 && place.empty(); ++j) {
          // Each joint has three codes in a row: joint 2, third direction, is item 3 * (2 - 1) + 3
          // = 6.
          const auto c = value(2, 3 * (i - 1) + j);
          if (c && pframe::restraint_outside(*c, i, L.MJ) !=
                       pframe::RestraintFault::kNone)
            found(2, 3 * (i - 1) + j);
        }
      break;
    case kMemberEndOutside:
      for (int k = 1; k <= 2 * L.MI && place.empty(); ++k) {
        const auto j = value(3, k);
        if (j && pframe::member_end_outside(*j, L.MJ)) found(3, k);
      }
      break;
    case kTooManyEquations: {
      // Counts the codes equal to 1, each of which takes an equation. The test comes before the
      // increment, so n is the number already given out and the code named is the first that finds
      // no room.
      std::int32_t n = 0;
      for (int k = 1; k <= 3 * L.MJ && place.empty(); ++k) {
        const auto c = value(2, k);
        if (!c || *c != 1) continue;
        if (pframe::equations_full(n)) found(2, k);
        ++n;
      }
      break;
    }
    case kLoadedJointOutside:
      for (int r = 1; r <= L.PJ && place.empty(); ++r) {
        // A record holds four values and the joint is the first, so record 3 starts at item 9.
        const auto j = value(6, 4 * (r - 1) + 1);
        if (j && !pframe::names_one_of(*j, L.MJ)) found(6, 4 * (r - 1) + 1);
      }
      break;
    case kLoadedMemberOutside:
      for (int r = 1; r <= L.PN && place.empty(); ++r) {
        const auto m = value(7, 4 * (r - 1) + 1);
        if (m && !pframe::names_one_of(*m, L.MI)) found(7, 4 * (r - 1) + 1);
      }
      break;
    case kRowsDiffer:
      // The place is PI, the third count, since that is the number to correct; the second finding
      // below works out its value.
      found(1, 3);
      break;
    case kSkylineTooLarge:
      // No single value is at fault here, so the place is simply the first item of the member
      // ends.
      found(3, 1);
      break;
  }
  std::string m = own_words(a);
  if (!place.empty()) m += " (" + place + ")";
  if (a.code == kSkylineTooLarge)
    m += ": number the joints so that every member joins joints with close "
         "numbers";
  out.push_back(make("outside-model", where, m, a.code));
  if (a.code == kRowsDiffer) {
    // One row for each run of consecutive records of one member.
    std::string members;
    // Records for members 4, 4, 2, 4 make three runs and so need three rows, listed as 4, 2, 4: a
    // member that returns after another one counts again. At most 12 are listed, but the count
    // goes on.
    int rows = 0;
    // 0 stands for "no member yet", as members are numbered from 1.
    long long previous = 0;
    for (int r = 1; r <= L.PN; ++r) {
      const auto v = value(7, 4 * (r - 1) + 1);
      const auto w = v ? whole(*v) : std::nullopt;
      if (!w || *w == previous) continue;
      previous = *w;
      ++rows;
      if (rows <= 12) members += (rows > 1 ? ", " : "") + std::to_string(*w);
    }
    if (rows > 12) members += ", ...";
    out.push_back(make("fixed-end-rows", where,
                       "the member loads need PI = " + std::to_string(rows) +
                           ", one row for each run of records of one member "
                           "(" +
                           (rows == 1 ? "member " : "members ") + members +
                           ")"));
  }
}

// ---------------------------------------------------------------------------
// Faults of the later phases.

const char* const kDirection[] = {"x", "y", "rotation"};

// Looks for a cause the user can act on, by the phase in which the run failed. Each cause that
// fits adds one finding and returns; whatever is left falls through to the general message at the
// end.
void later_fault(const Analysis& a, const Layout& L, const Places& places,
                 std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  // Takes a number counted from 1, and gives an empty location for a number with no place instead
  // of reading past the vector.
  const auto place_of = [](const std::vector<Location>& v, int k) {
    return k >= 1 && k <= static_cast<int>(v.size())
               ? v[static_cast<std::size_t>(k - 1)]
               : Location{};
  };
  const std::string words = own_words(a);
  if (a.fault_phase == kPhaseAssembly && a.code == kIndefinite && a.complete &&
      a.fault_index >= 1 &&
      a.fault_index <= static_cast<int>(frame.members.size())) {
    const int m = a.fault_index;
    const Member& member = frame.member(m);
    const Joint& i = frame.joint(member.i);
    const Joint& j = frame.joint(member.j);
    // Only coordinates that are exactly equal count as zero length. Ends that merely lie close
    // together go on to the general message.
    if (i.x == j.x && i.y == j.y) {
      out.push_back(make(
          "zero-length-member", place_of(places.member_ends, m),
          "member " + std::to_string(m) + " has zero length: " +
              (member.i == member.j
                   ? "both its ends are joint " + std::to_string(member.i)
                   : "its ends, joints " + std::to_string(member.i) + " and " +
                         std::to_string(member.j) + ", are both at (" +
                         number(i.x) + ", " + number(i.y) + ")") +
              " (pframe: " + words + ")",
          a.code));
      return;
    }
  }
  if (a.fault_phase == kPhaseLoads) {
    const int r = a.fault_index;
    // The type is the second of the record's four values. A fault index of 0 gives item -2, which
    // L.item answers with null, so r needs no range check of its own.
    const Item* type = L.item(7, 4 * (r - 1) + 2);
    if (a.code == kIndefinite && type != nullptr && !whole(type->value)) {
      out.push_back(make("integer-range", type->where,
                         "member-load record " + std::to_string(r) + ": type " +
                             quoted(type->text) +
                             " is beyond the INTEGER range (pframe: " + words +
                             ")",
                         a.code));
      return;
    }
    const Item* depth = L.item(7, 4 * (r - 1) + 4);
    // A temperature load (type 8) with depth q = 0 is recognised by the values as read. An empty
    // optional does not compare equal to 8, so a type out of range fails this test without being
    // read.
    if ((a.code == kDivideByZero || a.code == kIndefinite) && type != nullptr &&
        whole(type->value) == 8 && depth != nullptr && depth->value == 0) {
      out.push_back(make("run-fault", depth->where,
                         "member-load record " + std::to_string(r) +
                             ": a temperature load needs the depth of the "
                             "section, q, above 0 (pframe: " +
                             words + ")",
                         a.code));
      return;
    }
  }
  if (a.fault_phase == kPhaseSolver && a.complete && a.zero_pivot > 0) {
    int n = 0;
    // Numbers the equations again in order to go back from the failing one to its joint and
    // direction: eq[j][d] is the equation of joint j + 1 in direction d. The pivot was tested to
    // be above 0 first, so an entry of 0 cannot match.
    const auto eq = number_equations(frame, n);
    for (std::size_t j = 0; j < eq.size(); ++j)
      for (int d = 0; d < 3; ++d)
        if (eq[j][d] == a.zero_pivot) {
          const int joint = static_cast<int>(j) + 1;
          out.push_back(
              make("run-fault", place_of(places.joint_codes, joint),
                   "pframe stops solving: the pivot of equation " +
                       std::to_string(a.zero_pivot) + ", joint " +
                       std::to_string(joint) + " in " + kDirection[d] +
                       ": the stiffness there is zero, so the frame can move "
                       "without straining a member (pframe: " +
                       words + ")",
                   a.code));
          return;
        }
  }
  std::string m = "pframe ends the run: " + words;
  // A name pframe refuses before it reads anything.
  if (a.code == kBadName)
    m += ": pframe takes no name with a blank, a control character or any of "
         "\" * + , ; = ?; rename the file";
  // No place is given, because none of the causes above could be tied to a value.
  out.push_back(make("run-fault", {}, m, a.code));
}

// ---------------------------------------------------------------------------
// Values that read but are not what a user meant.

// Half a unit of the last digit a number is written with: 0.00005 for
// 6.3246, 500 for 6.32E4, 0 where the text is no plain number (a null).
double half_unit(const std::string& text) {
  std::string_view t = text;
  if (const std::size_t star = t.find('*'); star != std::string_view::npos)
    t.remove_prefix(star + 1);
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  int decimals = 0, digits = 0;
  bool point = false;
  for (; k < t.size(); ++k) {
    const char c = t[k];
    if (c >= '0' && c <= '9') {
      ++digits;
      // `point` adds 1 for each digit after the decimal point and 0 for those before it.
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  long exponent = 0;
  if (k < t.size()) {
    // Only a letter is skipped. In 1.0+39 the sign itself starts the exponent and is left for
    // strtol to read.
    if (std::string_view("EeDdQq").find(t[k]) != std::string_view::npos) ++k;
    const std::string rest(t.substr(k));
    char* end = nullptr;
    exponent = std::strtol(rest.c_str(), &end, 10);
    // Text after the exponent, or an exponent beyond 60 in size, gives 0, which means no allowance
    // for rounding.
    if (end == rest.c_str() || *end != '\0' || exponent < -60 ||
        exponent > 60)
      return 0;
  }
  return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

// A null comes in two forms: nothing written between separators, or a repeat count with no value
// after its asterisk. The note tells the user why a 0 is reported that is not in the file.
std::string null_note(const Item& it) {
  if (it.kind == ReadKind::kNull ||
      (it.kind == ReadKind::kRepeat && it.repeated_null))
    return " (no value is given there, so it stays 0)";
  return "";
}

void value_doubts(const Analysis& a, const Layout& L,
                  std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  // EA and EI.
  for (int m = 1; m <= L.MI; ++m)
    for (int k = 0; k < 2; ++k) {
      // Group 5 holds EA and EI member by member, so EI of member 3 is item 2 * 2 + 1 + 1 = 6.
      const Item* it = L.item(5, 2 * (m - 1) + 1 + k);
      if (it == nullptr || it->value > 0) continue;
      out.push_back(make("stiffness-not-positive", it->where,
                         std::string(k == 0 ? "EA" : "EI") + " of member " +
                             std::to_string(m) + " is " + number(it->value) +
                             null_note(*it) +
                             ": a member needs EA > 0 and EI > 0"));
    }
  // Joint numbers of the joint loads.
  for (int r = 1; r <= L.PJ; ++r) {
    const Item* it = L.item(6, 4 * (r - 1) + 1);
    // Compares the value with its whole part: 2.7 is reported, with the note that it loads joint
    // 2, while 3.0 passes.
    if (it == nullptr || std::trunc(it->value) == it->value) continue;
    out.push_back(make("not-whole", it->where,
                       "joint-load record " + std::to_string(r) + ": joint " +
                           quoted(it->text) +
                           " is not a whole number; it loads joint " +
                           number(std::trunc(it->value))));
  }
  // Member-load records.
  for (int r = 1; r <= L.PN; ++r) {
    const Item* member = L.item(7, 4 * (r - 1) + 1);
    const Item* type = L.item(7, 4 * (r - 1) + 2);
    const Item* a_value = L.item(7, 4 * (r - 1) + 3);
    if (member == nullptr || type == nullptr || a_value == nullptr) continue;
    const std::string record = "member-load record " + std::to_string(r);
    if (std::trunc(member->value) != member->value)
      out.push_back(make("not-whole", member->where,
                         record + ": member " + quoted(member->text) +
                             " is not a whole number; it loads member " +
                             number(std::trunc(member->value))));
    const auto t = whole(type->value);
    if (!t) continue;  // an error of its own
    if (*t < 1 || *t > 8)
      out.push_back(make("load-type-unknown", type->where,
                         record + ": type " + quoted(type->text) +
                             null_note(*type) +
                             " is not a load type (1 to 8); it acts as type 1, "
                             "a transverse point force"));
    else if (std::trunc(type->value) != type->value)
      out.push_back(make("not-whole", type->where,
                         record + ": type " + quoted(type->text) +
                             " is not a whole number; it acts as type " +
                             std::to_string(*t)));
    // An unknown type acts as type 1, so its position is checked as that of a point force.
    const long long acts = *t >= 1 && *t <= 8 ? *t : 1;
    // For types 7 and 8 the value a is not checked as a position along the member. The check also
    // needs the finished frame for the member's length.
    if (acts > 6 || !a.complete) continue;
    const auto m = whole(member->value);
    // The member number comes straight from the input, so it must be shown to lie in the frame
    // before frame.member is called with it.
    if (!m || *m < 1 || *m > static_cast<long long>(frame.members.size()))
      continue;
    const Member& mm = frame.member(static_cast<int>(*m));
    const Joint& i = frame.joint(mm.i);
    const Joint& j = frame.joint(mm.j);
    const double length = std::hypot(j.x - i.x, j.y - i.y);
    if (length == 0) continue;
    const double pa = a_value->value;
    // Excuses the small error of single-precision values at either end of the member, in
    // proportion to its length.
    const double tolerance = 1e-6 * length;
    if (pa >= -tolerance && pa <= length + tolerance) continue;
    // L as a user writes it: sqrt(40) = 6.32455532 as 6.3246 is 6.3246
    // within half a unit of its last digit, and a load that reaches 7E-06
    // of L beyond the end changes no printed digit. Rounding is excused up
    // to 1E-04 of L, below the four digits the tables print; 7.1 for
    // sqrt(50) = 7.0711 is 4E-03 beyond and still a doubt.
    const double rounding = std::min(half_unit(a_value->text), 1e-4 * length);
    // With a = 6.3246 and L = 6.32455532 the excess is about 0.000045. Half a unit is 0.00005,
    // below the cap of about 0.00063, so the load is accepted. This applies only beyond the far
    // end; a value below 0 gets no such excuse.
    if (pa > length && pa - length <= rounding) continue;
    // For these types a is the length of the loaded part, not the position of a point, and the
    // message is worded to match.
    const bool stretch = acts == 3 || acts == 4 || acts == 6;
    out.push_back(
        make("position-outside-member", a_value->where,
             record + ": " + (stretch ? "the loaded length" : "the position") +
                 " a = " + quoted(a_value->text) + null_note(*a_value) +
                 (pa < 0 ? " is below 0"
                         : " is beyond the length of member " + number(*m) +
                               ", L = " + number(length)) +
                 (stretch ? ": the load runs from end i over length a, 0 to L"
                          : ": a is measured from end i, 0 to L")));
  }
}

// The values of a group that print as asterisks: the first, with how many
// more, and the scale that makes them all fit.
void asterisks(const Layout& L, int statement, const std::vector<int>& indices,
               int width, int digits, const std::string& what,
               const std::string& label_of_first, const std::string& scale_word,
               std::vector<Finding>& out) {
  const Statement& st =
      L.reading->statements[static_cast<std::size_t>(statement - 1)];
  const Item* first = nullptr;
  std::string first_label;
  int more = 0;
  double largest = 0;
  // Holds every value of the group, also those that print well, because a change of unit has to
  // suit them all.
  std::vector<double> values;
  for (const int index : indices) {
    if (index < 1 || index > static_cast<int>(st.items.size())) continue;
    const Item& it = st.items[static_cast<std::size_t>(index - 1)];
    values.push_back(it.value);
    std::string field;
    // The report's kind of rendering decides, not a comparison with limits, so rounding at the
    // edge counts: 999.9996 in F7.3 becomes 1000.000, which has eight characters and overflows.
    recio::render::render_fixed(static_cast<float>(it.value), width, digits,
                                field);
    if (field.find('*') == std::string::npos) continue;
    largest = std::max(largest, std::fabs(it.value));
    if (first == nullptr) {
      first = &it;
      first_label =
          L.describe(L.groups[static_cast<std::size_t>(statement - 1)].number,
                     index, statement);
    } else {
      ++more;
    }
  }
  if (first == nullptr) return;
  std::string m = first_label + ": " + quoted(first->text) + " prints as " +
                  std::string(static_cast<std::size_t>(width), '*') + " in " +
                  what;
  if (more > 0) m += ", and so do " + std::to_string(more) + " more";
  // The smallest change of unit (a power of 1000: mm to m, N to kN) that
  // brings every value into its field.
  for (double scale = 1000; !scale_word.empty() && scale <= 1e9;
       scale *= 1000) {
    bool fits = true;
    // All values are divided, since a unit changes for the whole group: 12000 / 1000 prints as
    // 12.000 and fits F7.3. If even 1E9 is not enough, or there is no scale word, no hint is
    // given.
    for (const double v : values) {
      std::string field;
      recio::render::render_fixed(static_cast<float>(v / scale), width, digits,
                                  field);
      fits = fits && field.find('*') == std::string::npos;
    }
    if (fits) {
      m += ": " + scale_word + " / " + number(scale) + " would fit";
      break;
    }
  }
  (void)label_of_first;
  out.push_back(make("field-overflow", first->where, m));
}

void field_overflows(const Layout& L, std::vector<Finding>& out) {
  // 0 means that the coordinates were not among the statements read.
  if (L.statement_of[4] != 0) {
    std::vector<int> all;
    for (int k = 1; k <= 2 * L.MJ; ++k) all.push_back(k);
    asterisks(L, L.statement_of[4], all, 7, 3,
              "the echo of the coordinates (F7.3 holds -99.999 to 999.999)", "",
              "the lengths", out);
  }
  // There can be several groups 8, one for each record of type 7 or 8, so they have no entry in
  // statement_of and are found by walking the groups. Only type 8 holds temperatures; s + 1 turns
  // the index into a statement number.
  for (std::size_t s = 0; s < L.groups.size(); ++s)
    if (L.groups[s].number == 8 && L.groups[s].load_type == 8)
      asterisks(L, static_cast<int>(s) + 1, {1, 2, 3}, 7, 2,
                "the temperature record (F7.2 holds -999.99 to 9999.99)", "",
                "", out);
}

// Two values written digits,digits with nothing between: a decimal comma.
std::string decimal_comma(const Statement& st, const Lines& lines) {
  // Written as k + 1 < size because size() - 1 would wrap round to a huge number for an empty
  // statement.
  for (std::size_t k = 0; k + 1 < st.items.size(); ++k) {
    const Item& a = st.items[k];
    const Item& b = st.items[k + 1];
    if (a.kind != ReadKind::kValue || b.kind != ReadKind::kValue) continue;
    // The second value must start one column after the end of the first. For 12,5 at column 4 that
    // is 4 + 2 + 1 = 7.
    if (a.where.line != b.where.line ||
        b.where.column != a.where.column + static_cast<int>(a.text.size()) + 1)
      continue;
    if (a.where.line < 1 || a.where.line > static_cast<int>(lines.text.size()))
      continue;
    const std::string_view line =
        lines.text[static_cast<std::size_t>(a.where.line - 1)];
    // Columns count from 1 and string indices from 0: with the second value at column 7, the
    // separator is at column 6, index 5.
    const std::size_t between = static_cast<std::size_t>(b.where.column - 2);
    if (between >= line.size() || line[between] != ',') continue;
    // Both sides must be bare digits with an optional sign. A side that already has a point, as in
    // 1.5,2, is not half of a decimal number.
    const auto digits = [](const std::string& t) {
      return !t.empty() &&
             t.find_first_not_of("0123456789+-") == std::string::npos &&
             t.find_first_of("0123456789") != std::string::npos;
    };
    if (!digits(a.text) || !digits(b.text)) continue;
    return "; " + quoted(a.text + "," + b.text) + " reads as two values, " +
           a.text + " and " + b.text +
           ": a comma separates values, a decimal "
           "point is written '.'";
  }
  return "";
}

// Reports numbers that nothing reads, in two places: after the last value of a group on its line,
// and on the lines after the last group. Text that number_word or word_follows takes for a comment
// passes without a finding.
void dropped_values(const Analysis& a, const Reading& reading, const Layout& L,
                    const Lines& lines, std::vector<Finding>& out) {
  // The highest line that any value or skipped text reaches. The lines nothing has read start
  // after it.
  int last_line = 0;
  bool hinted = false;
  for (std::size_t s = 0; s < reading.statements.size(); ++s) {
    const Statement& st = reading.statements[s];
    for (const Item& it : st.items)
      last_line = std::max(last_line, it.where.line);
    if (st.skipped.empty()) continue;
    last_line = std::max(last_line, st.skipped_at.line);
    const auto at = number_word(st.skipped);
    if (!at) continue;
    // A decimal comma pushes a value off its line whatever follows it.
    const std::string comma = decimal_comma(st, lines);
    if (comma.empty() && word_follows(st.skipped, *at)) continue;
    const int group = L.groups[s].number;
    const std::size_t end = st.skipped.find_first_of(" \t,/", *at);
    const std::string word = st.skipped.substr(*at, end - *at);
    // skipped_at is where the skipped text begins; the offset of the number moves the column to
    // the number itself.
    Location where = st.skipped_at;
    where.column += static_cast<int>(*at);
    std::string m = quoted(word) + " after the last value of group " +
                    std::to_string(group) + " is never read";
    // 0 means that the needed number is not known, and the remark is then left out.
    const int needed = L.values_needed(group, static_cast<int>(s) + 1);
    if (needed > 0)
      m += " (the group holds " + plural(needed, "value", "values") + ")";
    m += comma;
    // A group that reaches this line for its last values, and leaves some
    // of it, has often lost a value on a line before: the rest of the file
    // then reads a group late. Only the first dropped value can say so:
    // the later ones follow from it.
    if (!hinted && !st.items.empty() &&
        st.items.front().where.line < where.line) {
      int here = 0;
      // Counts how many of the group's values stand on the line with the dropped one. If the group
      // began on an earlier line and took 1 value here, this line may really belong to the next
      // group.
      for (const Item& it : st.items) here += it.where.line == where.line;
      if (here > 0) {
        m += "; group " + std::to_string(group) + " takes its last " +
             (here == 1 ? std::string("value")
                        : plural(here, "value", "values")) +
             " from this line: if this line belongs to the next group, a "
             "value is missing on a line before it";
      }
    }
    // Set after the first dropped value whether or not it got the hint, so that later ones do not
    // offer it.
    hinted = true;
    out.push_back(make("dropped-value", where, m));
  }
  // The lines after the last group, which nothing reads.
  if (!a.complete) return;
  int first = 0, with_numbers = 0;
  std::size_t column = 0;
  for (std::size_t n = static_cast<std::size_t>(last_line);
       n < lines.text.size(); ++n) {
    const auto at = number_word(lines.text[n]);
    if (!at || word_follows(lines.text[n], *at)) continue;
    // Keeps the line and column of the first such line and just counts the others.
    if (++with_numbers == 1) first = static_cast<int>(n) + 1, column = *at;
  }
  if (with_numbers == 0) return;
  const std::string_view line = lines.text[static_cast<std::size_t>(first - 1)];
  std::string m =
      "a line after the last group is never read, yet it starts "
      "with a number: " +
      quoted(line.substr(column, 40));
  if (with_numbers > 1)
    m += " (and " + std::to_string(with_numbers - 1) + " more such lines)";
  m += "; do the counts of group 1 (PJ = " + std::to_string(L.PJ) +
       ", PN = " + std::to_string(L.PN) + ") count every record?";
  out.push_back(
      make("dropped-value", {first, static_cast<int>(column) + 1}, m));
}

// A CR alone is a byte of its line: a REAL drops it and reads the digits
// of two lines as one number.
void lone_crs(const Reading& reading, const Layout& L,
              std::vector<Finding>& out) {
  for (std::size_t s = 0; s < reading.statements.size(); ++s)
    for (const Item& it : reading.statements[s].items) {
      if (it.kind != ReadKind::kValue ||
          it.text.find('\r') == std::string::npos)
        continue;
      out.push_back(
          make("lone-cr", it.where,
               quoted(it.text) + " for " +
                   L.describe(L.groups[s].number, it.index,
                              static_cast<int>(s) + 1) +
                   " reads as " + number(it.value) +
                   ": a CR alone does not end a line here; save the file with "
                   "LF or CR LF line ends"));
      return;  // one is enough: the others have the same cause
    }
}

void line_ends(const Lines& lines, std::vector<Finding>& out) {
  int crlf = 0, lf = 0;
  for (const LineEnd e : lines.ending)
    crlf += e == LineEnd::kCrLf, lf += e == LineEnd::kLf;
  // A file that uses one kind of line end throughout has nothing to report.
  if (crlf == 0 || lf == 0) return;
  // At least two line ends were counted, so the list is not empty here.
  const LineEnd first = lines.ending.front();
  for (std::size_t n = 0; n < lines.ending.size(); ++n) {
    // A line with no line end, such as a last line that stops at the end of the file, is not a
    // mixture.
    if (lines.ending[n] == first || lines.ending[n] == LineEnd::kNone) continue;
    out.push_back(make(
        "mixed-line-ends",
        {static_cast<int>(n) + 1, static_cast<int>(lines.text[n].size()) + 1},
        "this line ends with " +
            std::string(first == LineEnd::kCrLf ? "LF alone" : "CR LF") +
            ", line 1 with " +
            (first == LineEnd::kCrLf ? "CR LF" : "LF alone") + " (" +
            plural(crlf, "line ends", "lines end") + " with CR LF, " +
            std::to_string(lf) + " with LF): both end a line"));
    return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

Layout lay_out(const Reading& reading) {
  // Works from the counts as read, without checking them against any limit; functions that size
  // something by them must do so, as places_of does.
  Layout L;
  L.reading = &reading;
  const auto& sts = reading.statements;
  // The counts are taken only if all five were read. Otherwise they keep their defaults, and
  // counts_read tells the two cases apart.
  if (!sts.empty() && sts[0].items.size() == 5) {
    L.counts_read = true;
    // The pointers stand in the order in which group 1 lists the counts.
    int* counts[] = {&L.MI, &L.MJ, &L.PI, &L.PJ, &L.PN};
    for (int k = 0; k < 5; ++k)
      *counts[k] =
          static_cast<int>(sts[0].items[static_cast<std::size_t>(k)].value);
  }
  // The groups expected, in file order, as number, load record and load type. Groups 6 and 7 are
  // missing from the file when their count is 0: with PJ = 0 and PN = 2 the sixth statement is
  // group 7.
  std::vector<Layout::Group> order;
  for (int g = 1; g <= 5; ++g) order.push_back({g, 0, 0});
  if (L.PJ != 0) order.push_back({6, 0, 0});
  if (L.PN != 0) order.push_back({7, 0, 0});
  // `order` grows inside this loop: the statement of group 7 adds the groups 8 that its records
  // call for, before s reaches them. Its size must therefore be read afresh on each turn.
  for (std::size_t s = 0; s < sts.size(); ++s) {
    if (s >= order.size()) {
      // Every statement gets an entry, here with number 0, so that groups[s] and statements[s]
      // stay in step for the functions that index both.
      L.groups.push_back({0, 0, 0});
      continue;
    }
    L.groups.push_back(order[s]);
    // Group 8 can occur more than once, so a single entry could not hold its statement.
    if (order[s].number <= 7)
      L.statement_of[order[s].number] = static_cast<int>(s) + 1;
    if (order[s].number == 7) {
      // One group 8 for each record of type 7 or 8, in record order.
      const auto& items = sts[s].items;
      // The type is the second of four values, so k runs 1, 5, 9, and k / 4 + 1 gives records 1,
      // 2, 3. Types 1, 8, 7 thus add one group for record 2 and then one for record 3.
      for (std::size_t k = 1; k < items.size(); k += 4) {
        const auto t = whole(items[k].value);
        if (t && (*t == 7 || *t == 8))
          order.push_back(
              {8, static_cast<int>(k / 4) + 1, static_cast<int>(*t)});
      }
    }
  }
  return L;
}

// Group and index count from 1. The answer is null for a group that was not read, for group 8, and
// for an index past the values that arrived, which happens when a run stops inside a group. The
// pointer leads into the Reading.
const Item* Layout::item(int group, int index) const {
  if (group < 1 || group > 7 || statement_of[group] == 0) return nullptr;
  const Statement& st =
      reading->statements[static_cast<std::size_t>(statement_of[group] - 1)];
  if (index < 1 || index > static_cast<int>(st.items.size())) return nullptr;
  return &st.items[static_cast<std::size_t>(index - 1)];
}

// Gives 0 where the number is not known. Only group 8 uses `statement`, since its size depends on
// the load type of the record it belongs to.
int Layout::values_needed(int group, int statement) const {
  switch (group) {
    case 1:
      return 5;
    case 2:
      return 3 * MJ;
    case 3:
      return 2 * MI;
    case 4:
      return 2 * MJ;
    case 5:
      return 2 * MI;
    case 6:
      return 4 * PJ;
    case 7:
      return 4 * PN;
    case 8:
      if (statement >= 1 && statement <= static_cast<int>(groups.size()))
        return groups[static_cast<std::size_t>(statement - 1)].load_type == 7
                   ? 6
                   : 3;
      return 0;
  }
  return 0;
}

// Index counts from 1; k is the same from 0, and division and remainder split it into record and
// field. In group 2, index 6 gives k = 5: joint 5 / 3 + 1 = 2, direction 5 % 3 = 2, the rotation.
// The first comma must stay after the name of the group, because reader_failure cuts the text
// there.
std::string Layout::describe(int group, int index, int statement) const {
  const int k = index - 1;
  const std::string g = "group " + std::to_string(group);
  switch (group) {
    case 1: {
      static const char* const names[] = {
          "MI, the number of members", "MJ, the number of joints",
          "PI, the number of fixed-end rows", "PJ, the number of joint loads",
          "PN, the number of member loads"};
      return g + ", " + (k >= 0 && k < 5 ? names[k] : "a count");
    }
    case 2:
      return g + ", joint " + std::to_string(k / 3 + 1) +
             ", restraint code in " + kDirection[k % 3];
    case 3:
      return g + ", member " + std::to_string(k / 2 + 1) + ", end " +
             (k % 2 == 0 ? "i" : "j");
    case 4:
      return g + ", " + (k % 2 == 0 ? "X" : "Y") + " of joint " +
             std::to_string(k / 2 + 1);
    case 5:
      return g + ", " + (k % 2 == 0 ? "EA" : "EI") + " of member " +
             std::to_string(k / 2 + 1);
    case 6: {
      static const char* const names[] = {"the joint", "force in x",
                                          "force in y", "moment"};
      return g + ", joint-load record " + std::to_string(k / 4 + 1) + ", " +
             names[k % 4];
    }
    case 7: {
      static const char* const names[] = {"the member", "the type", "a", "q"};
      return g + ", member-load record " + std::to_string(k / 4 + 1) + ", " +
             names[k % 4];
    }
    case 8: {
      const Group* of =
          statement >= 1 && statement <= static_cast<int>(groups.size())
              ? &groups[static_cast<std::size_t>(statement - 1)]
              : nullptr;
      if (of == nullptr) return g;
      // In the order in which the record lists them, with T0 last.
      static const char* const temperatures[] = {"T1", "T2", "T0"};
      return g + " of member-load record " + std::to_string(of->load_record) +
             (of->load_type == 7
                  ? ", imposed end displacement " + std::to_string(index)
                  : std::string(", ") +
                        (k >= 0 && k < 3 ? temperatures[k] : "a temperature"));
    }
    case 0:
      return "a statement after the last group";
  }
  return g;
}

Places places_of(const Layout& L) {
  Places p;
  // `stride` is the number of values each joint or member has in the group, and the place taken is
  // that of the first. A value that was not read still adds an empty location, so that entry n - 1
  // remains that of joint or member n.
  const auto fill = [&](std::vector<Location>& v, int group, int count,
                        int stride) {
    for (int n = 1; n <= count; ++n) {
      const Item* it = L.item(group, stride * (n - 1) + 1);
      v.push_back(it != nullptr ? it->where : Location{});
    }
  };
  // A count beyond the store is refused before any joint or member is read:
  // there is nothing to place beyond it (and 2E9 joints would not fit).
  const int joints = std::clamp(L.MJ, 0, pframe::MAXJNT);
  const int members = std::clamp(L.MI, 0, pframe::MAXMEM);
  fill(p.joint_codes, 2, joints, 3);
  fill(p.member_ends, 3, members, 2);
  fill(p.joint_coordinates, 4, joints, 2);
  fill(p.member_stiffness, 5, members, 2);
  return p;
}

void input_findings(const Analysis& a, const Reading& reading,
                    const Layout& layout, const Lines& lines,
                    std::vector<Finding>& out) {
  // The order of the tests matters: whatever is neither a reader's code nor a refusal is taken as
  // a fault of a later phase.
  if (a.status != 0) {
    if (is_reader_code(a.code))
      reader_failure(a, reading, layout, lines, out);
    else if (pframe::is_refusal(a.code))
      refusal(a, layout, out);
    else
      later_fault(a, layout, places_of(layout), out);
  }
  // These two judge the values of a whole input, and value_doubts also needs the frame built from
  // it.
  if (a.complete) {
    value_doubts(a, layout, out);
    field_overflows(layout, out);
  }
  // These need no finished run. After a failure they still help, since a dropped value or a stray
  // CR can be what led to it.
  dropped_values(a, reading, layout, lines, out);
  lone_crs(reading, layout, out);
  line_ends(lines, out);
}

}  // namespace audit
