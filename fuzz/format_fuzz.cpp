// The format interpreter on arbitrary format texts and items.
//
// Input: the first line is the format text (up to LF, cut at a NUL byte);
// the rest lists the items, separated by blanks: "i" and an INTEGER, "r" and
// a REAL, "a" and a text (a token that fits none is skipped).
//
// Each statement runs twice. First on the writer's own seam, with a sink that
// counts what the statement produces against a bound worked out from the
// format text alone: one pass through the format places at most one character
// or record per character visit (an X placing its count), every item adds at
// most its field, and a statement makes at most one pass per item plus two.
// More than that is a traversal that does not move on. Then through the
// public statements inside a run, to the result file and to the console: the
// run must end as the seam did (status 0, or status 1 with the seam's code).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recio/format_writer.h"
#include "recio/recio.h"

namespace {

using Item = std::variant<std::int32_t, float, std::string>;

constexpr std::size_t kMaxItems = 64;
// Formats whose bound is above this take too long to be worth a run.
constexpr double kWorkLimit = 4e6;
// Widths, counts and digits of a format are at most this.
constexpr double kFieldMax = 32767;

// Character visits of one pass through the format: each character counts
// once per repetition of every group around it. Any number right before a
// "(" is taken as its count, and an X places its count: this can only
// overstate the work.
double pass_work(std::string_view format) {
  std::vector<double> outer;
  double repeat = 1, work = 0, number = 0;
  bool have_number = false;
  for (std::size_t p = 0; p < format.size(); ++p) {
    const char c = format[p];
    work += repeat;
    if (c >= '0' && c <= '9') {
      number = std::min(number * 10 + (c - '0'), 1e12);
      have_number = true;
      continue;
    }
    if (c == ' ') continue;  // blanks may stand inside a number
    const double n = have_number ? std::max(number, 1.0) : 1.0;
    number = 0;
    have_number = false;
    if (c == '(') {
      outer.push_back(repeat);
      repeat = std::min(repeat * n, 1e30);
    } else if (c == ')') {
      if (!outer.empty()) {
        repeat = outer.back();
        outer.pop_back();
      }
    } else if (c == 'X' || c == 'x') {
      work += repeat * n;
    } else if (c == '\'') {
      // A literal: its characters, a doubled apostrophe included.
      const std::size_t close = format.find('\'', p + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      work += repeat * static_cast<double>(end - p);
      p = end;
    }
  }
  return work;
}

std::vector<Item> parse_items(std::string_view text) {
  std::vector<Item> items;
  std::size_t p = 0;
  while (p < text.size() && items.size() < kMaxItems) {
    while (p < text.size() && text[p] == ' ') ++p;
    const std::size_t end = std::min(text.find(' ', p), text.size());
    const std::string_view token = text.substr(p, end - p);
    p = end;
    if (token.empty()) continue;
    const char* first = token.data() + 1;
    const char* last = token.data() + token.size();
    if (token[0] == 'i') {
      std::int32_t value = 0;
      if (std::from_chars(first, last, value).ec == std::errc()) items.emplace_back(value);
    } else if (token[0] == 'r') {
      float value = 0;
      // Stored REALs are finite: a run never holds any other.
      if (std::from_chars(first, last, value).ec == std::errc() && std::isfinite(value))
        items.emplace_back(value);
    } else if (token[0] == 'a') {
      items.emplace_back(std::string(first, last));
    }
  }
  return items;
}

struct SeamFault {
  int code;
};

class CountingSink final : public recio::format::RecordSink {
 public:
  double budget = 0;
  void put_record(const char* text, std::size_t length) override {
    fuzz::check(length >= 1, "an empty record");
    (void)text;
    budget -= static_cast<double>(length) + 1;
    fuzz::check(budget >= 0, "a format traversal that does not move on");
  }
  [[noreturn]] void fail(int code) override { throw SeamFault{code}; }
};

void transfer_all(const std::vector<Item>& items, recio::format::FormatWriter* seam) {
  for (const Item& item : items) {
    if (const auto* i = std::get_if<std::int32_t>(&item)) {
      if (seam) seam->write_integer(*i); else recio::write_integer(*i);
    } else if (const auto* r = std::get_if<float>(&item)) {
      if (seam) seam->write_real(*r); else recio::write_real(*r);
    } else if (const auto* t = std::get_if<std::string>(&item)) {
      if (seam) seam->write_text(t->data(), t->size()); else recio::write_text(t->data(), t->size());
    }
  }
}

std::string format_text;
std::vector<Item> items;
int unit = 0;

void body() {
  if (unit == 21)
    recio::open(21, "/dev/null", 9, 0, recio::kStatusNew, recio::kAccessSequential,
                recio::kFormFormatted);
  recio::write_begin(unit, format_text.c_str());
  transfer_all(items, nullptr);
  recio::write_end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = std::min(input.find('\n'), input.size());
  format_text.assign(input.substr(0, line_end));
  format_text.resize(std::strlen(format_text.c_str()));
  items = parse_items(line_end < input.size() ? input.substr(line_end + 1) : "");

  double field_work = 0;
  for (const Item& item : items) {
    const auto* t = std::get_if<std::string>(&item);
    field_work += std::max(kFieldMax, t ? static_cast<double>(t->size()) : 0.0) + 2;
  }
  const double bound =
      (static_cast<double>(items.size()) + 2) * (pass_work(format_text) + 2) + field_work;
  if (bound > kWorkLimit) return 0;

  CountingSink sink;
  sink.budget = bound;
  recio::format::FormatWriter writer(sink);
  int seam_code = 0;
  try {
    writer.begin(format_text);
    transfer_all(items, &writer);
    writer.end();
  } catch (const SeamFault& fault) {
    seam_code = fault.code;
  }
  fuzz::check(seam_code == 0 || seam_code == recio::kCodeBadFormat ||
                  seam_code == recio::kCodeNoDescriptor ||
                  seam_code == recio::kCodeRecordTooLong,
              "a format fault with an unknown code");
  // Only a format that asks for that much makes a record too long.
  fuzz::check(seam_code != recio::kCodeRecordTooLong ||
                  bound > static_cast<double>(recio::format::kRecordMax),
              "a record refused as too long that is not");

  static const int console = fuzz::memory_file("console");
  static const int reports = fuzz::memory_file("reports");
  for (int u : {21, 0}) {
    unit = u;
    const recio::Environment environment =
        fuzz::environment_on(-1, console, console, reports);
    const int status = recio::run(environment, body);
    const std::string out = fuzz::contents(reports);
    fuzz::check_ending(status, out);
    fuzz::check(status == (seam_code != 0 ? 1 : 0), "the run and the seam disagree");
    fuzz::check(fuzz::report_code(out) == seam_code, "the run and the seam disagree on the code");
  }
  return 0;
}
