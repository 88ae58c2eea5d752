// The map's reader: each line cut into words with their columns, each
// statement's words checked in turn, the first mistake of a line reported
// at the word it concerns.
#include "files/name_map.h"

#include "files/text.h"

namespace audit {

namespace {

// The text is a view into the map's text and owns nothing; whatever outlives the reading is copied
// into a string.
struct Word {
  std::string_view text;
  int column = 0;
};

// A # ends a word even with no blank before it. "joint B1 7" gives words at columns 1, 7 and 10; a
// blank line or a bare comment gives none.
std::vector<Word> words_of(std::string_view line) {
  std::vector<Word> out;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    // The length is tested first, since trailing blanks can bring k to the end, where line[k] must
    // not be read.
    if (k == line.size() || line[k] == '#') break;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '#') ++k;
    out.push_back({line.substr(start, k - start), static_cast<int>(start) + 1});
  }
  return out;
}

bool valid_name(std::string_view name) {
  // Plain ASCII ranges, so the locale has no say in what counts as a letter.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

// A joint's or member's number: digits alone, from 1 to 99999.
bool read_number(std::string_view text, int& n) {
  // Five digits at most keep the sum below within an int, without an overflow test.
  if (text.empty() || text.size() > 5) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // Refuses 0 however many zeros spell it; leading zeros are otherwise accepted, so "007" is 7.
  return n > 0;
}

}  // namespace

NameMap NameMap::read(std::string_view text, std::vector<MapError>& errors) {
  NameMap map;
  // Each name with the line that gave it, for the message about a repeat. The kinds are kept
  // apart, so a joint and a member may share a name. The transparent std::less<> lets find() take
  // a string_view without building a string.
  std::map<std::string, int, std::less<>> joint_names, member_names, case_names;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++number;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Past the newline, or past the end after an unterminated last line, which ends the loop. A
    // final newline therefore starts no extra line.
    start = end + 1;
    // Words are split at blanks and tabs only, so a carriage return left here would become part of
    // the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<Word> w = words_of(line);
    if (w.empty()) continue;
    // Only records the mistake; each branch must itself see that the line is left after its first
    // one.
    const auto fail = [&](int column, std::string message) {
      errors.push_back({number, column, std::move(message)});
    };
    // Just past a word: where a part missing after it would stand.
    const auto after = [&](const Word& last) {
      return last.column + static_cast<int>(last.text.size());
    };
    const std::string_view what = w[0].text;
    if (what == "units") {
      // The words are cut from the line, not joined again, so their inner spacing survives: "units
      // kN,  m # SI" keeps "kN,  m". The column is 1-based, hence the minus 1, and the index falls
      // back to 0 so that a lone "units" does not read past the list.
      const std::size_t from = static_cast<std::size_t>(w[1 < w.size() ? 1 : 0].column - 1);
      std::string_view rest = w.size() > 1 ? line.substr(from) : std::string_view();
      const std::size_t hash = rest.find('#');
      if (hash != std::string_view::npos) rest = rest.substr(0, hash);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      if (rest.empty()) fail(after(w[0]), "units without words");
      else map.units_ = std::string(rest);
    } else if (what == "profile") {
      // Both counts are only checked for form; the map keeps neither.
      int n = 0;
      if (w.size() != 4 || w[2].text != "listed") {
        fail(w.size() > 1 ? w[1].column : after(w[0]),
             "a profile is 'profile N listed N'");
      } else if (!read_number(w[1].text, n)) {
        fail(w[1].column, quoted(w[1].text) + " is not a whole number of entries");
      } else if (!read_number(w[3].text, n)) {
        fail(w[3].column, quoted(w[3].text) + " is not a whole number of entries");
      }
    } else if (what == "case") {
      if (w.size() < 3) {
        fail(w.size() > 1 ? after(w[1]) : after(w[0]),
             w.size() > 1 ? "a case without its data file" : "a case without its name");
      } else if (w.size() > 3) {
        fail(w[3].column, "a case is 'case NAME FILE': " + quoted(w[3].text) + " is one word too many");
      } else if (!valid_name(w[1].text)) {
        fail(w[1].column, quoted(w[1].text) +
                              " is not a name (a letter, then letters, digits and underscores)");
      } else if (const auto seen = case_names.find(w[1].text); seen != case_names.end()) {
        fail(w[1].column, "case " + std::string(w[1].text) + " is named on line " +
                              std::to_string(seen->second) + " already");
      } else {
        // Reached only by a faultless line, so a refused case does not reserve its name for later
        // ones.
        case_names.emplace(std::string(w[1].text), number);
        map.cases_.emplace_back(std::string(w[1].text), std::string(w[2].text));
      }
    } else if (what == "joint" || what == "member") {
      // Joints and members follow the same rules; the two references pick the tables, so joint 3
      // and member 3 do not clash.
      const bool joint = what == "joint";
      auto& names = joint ? joint_names : member_names;
      auto& numbers = joint ? map.joints_ : map.members_;
      if (w.size() < 2) {
        fail(after(w[0]), std::string("a ") + std::string(what) + " without its name");
        continue;
      }
      if (!valid_name(w[1].text)) {
        fail(w[1].column, quoted(w[1].text) +
                              " is not a name (a letter, then letters, digits and underscores)");
        continue;
      }
      if (const auto seen = names.find(w[1].text); seen != names.end()) {
        fail(w[1].column, std::string(what) + " " + std::string(w[1].text) +
                              " is named on line " + std::to_string(seen->second) + " already");
        continue;
      }
      if (w.size() < 3) {
        fail(after(w[1]), std::string(what) + " " + std::string(w[1].text) +
                                  " without a number");
        continue;
      }
      // Numbers wait here until the whole line has passed, so a line with a mistake leaves nothing
      // in the map.
      std::vector<std::pair<int, int>> read;  // number, column
      bool good = true;
      for (std::size_t k = 2; k < w.size() && good; ++k) {
        int n = 0;
        if (!read_number(w[k].text, n)) {
          fail(w[k].column, quoted(w[k].text) + " is not a " + std::string(what) +
                                " number (a whole number from 1)");
          good = false;
        } else if (const auto seen = numbers.find(n); seen != numbers.end()) {
          fail(w[k].column, std::string(what) + " " + std::to_string(n) + " is " +
                                seen->second.name + " on line " +
                                std::to_string(seen->second.line) + " already");
          good = false;
        } else {
          // The list holds no number twice while good is true, so at most one entry matches and
          // one error is reported.
          for (const auto& [m, c] : read)
            if (m == n) {
              fail(w[k].column, std::string(what) + " " + std::to_string(n) +
                                    " is given twice on the line");
              good = false;
            }
          read.emplace_back(n, w[k].column);
        }
      }
      if (!good) continue;
      names.emplace(std::string(w[1].text), number);
      // Only the number that opens the line is marked first: after "joint B 4 9" both 4 and 9 are
      // named B, but joint_label() gives B for 4 and nothing for 9.
      for (const auto& [n, c] : read)
        numbers[n] = {std::string(w[1].text), number, c, n == read.front().first};
    } else {
      // The reading goes on with the next line, so one unknown word does not hide later mistakes.
      fail(w[0].column, quoted(what) +
                            " is no statement of a map (joint, member, case, units, profile)");
    }
  }
  return map;
}

}  // namespace audit
