// The format scanner: literals, positionings, record ends, groups and
// reversion, from one data descriptor to the next.
#include "recio/format_scanner.h"

namespace recio::format {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void FormatScanner::begin(std::string_view text) {
  text_ = text;
  s_ = State{};
  s_.position = 0;
  if (look() != '(') output_.fail(kCodeBadFormat);
  ++s_.position;
  s_.levels[1] = Level{s_.position, 1, 1};
  s_.revert_start = s_.position;
}

FormatScanner::State FormatScanner::state() const {
  State state = s_;
  for (int l = state.level + 1; l <= kMaxLevels; ++l) state.levels[l] = Level{};
  return state;
}

void FormatScanner::resume(std::string_view text, const State& state) {
  text_ = text;
  s_ = state;
}

char FormatScanner::look() {
  while (s_.position < text_.size() && text_[s_.position] == ' ') ++s_.position;
  return s_.position < text_.size() ? text_[s_.position] : '\0';
}

bool FormatScanner::at_digit() {
  const char c = look();
  return c >= '0' && c <= '9';
}

int FormatScanner::read_number() {
  if (!at_digit()) output_.fail(kCodeBadFormat);
  int value = 0;
  while (at_digit()) {
    value = value * 10 + (text_[s_.position++] - '0');
    if (value > kMaxNumber) output_.fail(kCodeBadFormat);
  }
  return value;
}

// The loop ends: each pass moves forward through the text, or jumps back to
// a group start after lowering that group's count, or reverts; and it
// reverts only when the format holds a data descriptor, which the passes
// after the reversion point then reach (the reversion group has met one).
const DataDescriptor* FormatScanner::scan(bool at_end) {
  if (s_.current_left > 0) {
    --s_.current_left;
    return &s_.current;
  }
  for (;;) {
    const bool counted = at_digit();
    const int count = counted ? read_number() : 1;
    if (count == 0) output_.fail(kCodeBadFormat);
    // A count only goes with a group, X or a data descriptor.
    const char c = upper(look());
    if (counted && (c == ')' || c == '\'' || c == '/' || c == ',')) output_.fail(kCodeBadFormat);
    ++s_.position;  // past the end only when c is '\0', which fails below
    switch (c) {
      case '(':
        if (s_.level == kMaxLevels) output_.fail(kCodeBadFormat);
        ++s_.level;
        s_.levels[s_.level] = Level{s_.position, count, count};
        if (s_.level == 2) s_.met_in_group = false;
        break;
      case ')':
        if (s_.level > 1) {
          Level& group = s_.levels[s_.level];
          if (s_.level == 2 && s_.met_in_group && group.start != s_.revert_start) {
            s_.revert_start = group.start;
            s_.revert_level = 2;
            s_.revert_count = group.count;
          }
          if (group.remaining > 1) {
            --group.remaining;
            s_.position = group.start;
          } else {
            --s_.level;
          }
          break;
        }
        if (at_end || !s_.met_any) return nullptr;
        output_.end_record();
        s_.position = s_.revert_start;
        s_.level = s_.revert_level;
        s_.levels[s_.level] = Level{s_.revert_start, s_.revert_count, s_.revert_count};
        break;
      case '\'':
        place_literal();
        break;
      case 'X':
        output_.place_blanks(count);
        break;
      case '/':
        output_.end_record();
        break;
      case ',':
        break;
      case 'I':
      case 'F':
      case 'E':
      case 'A':
        read_data_descriptor(c);
        s_.current_left = count - 1;
        s_.met_any = true;
        s_.met_in_group = true;
        return &s_.current;
      default:
        output_.fail(kCodeBadFormat);
    }
  }
}

void FormatScanner::read_data_descriptor(char kind) {
  DataDescriptor d;
  d.kind = kind;
  if (kind != 'A' || at_digit()) {
    d.width = read_number();
    if (d.width == 0) output_.fail(kCodeBadFormat);
  }
  if (kind == 'F' || kind == 'E') {
    if (look() != '.') output_.fail(kCodeBadFormat);
    ++s_.position;
    d.digits = read_number();
    // E shows at least one significant digit: a zero value is the only one
    // with a zero first digit, and the exponent is defined by that digit.
    if (kind == 'E' && d.digits == 0) output_.fail(kCodeBadFormat);
    if (kind == 'E' && upper(look()) == 'E') {
      ++s_.position;
      d.exponent_digits = read_number();
      if (d.exponent_digits == 0) output_.fail(kCodeBadFormat);
    }
  }
  s_.current = d;
}

// Characters stand as written, blanks included, up to the next apostrophe
// that is not doubled.
void FormatScanner::place_literal() {
  for (;;) {
    const std::size_t close = text_.find('\'', s_.position);
    if (close == std::string_view::npos) output_.fail(kCodeBadFormat);
    output_.place(text_.substr(s_.position, close - s_.position));
    s_.position = close + 1;
    if (s_.position >= text_.size() || text_[s_.position] != '\'') return;
    output_.place("'");
    ++s_.position;
  }
}

}  // namespace recio::format
