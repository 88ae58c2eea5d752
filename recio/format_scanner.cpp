#include "recio/format_scanner.h"

namespace recio::format {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void FormatScanner::begin(std::string_view text) {
  text_ = text;
  position_ = 0;
  if (look() != '(') output_.fail(kCodeBadFormat);
  ++position_;
  level_ = 1;
  levels_[1] = Level{position_, 1, 1};
  current_ = DataDescriptor{};
  current_left_ = 0;
  revert_start_ = position_;
  revert_level_ = 1;
  revert_count_ = 1;
  met_any_ = false;
  met_in_group_ = false;
}

char FormatScanner::look() {
  while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  return position_ < text_.size() ? text_[position_] : '\0';
}

bool FormatScanner::at_digit() {
  const char c = look();
  return c >= '0' && c <= '9';
}

int FormatScanner::read_number() {
  if (!at_digit()) output_.fail(kCodeBadFormat);
  int value = 0;
  while (at_digit()) {
    value = value * 10 + (text_[position_++] - '0');
    if (value > kMaxNumber) output_.fail(kCodeBadFormat);
  }
  return value;
}

// The loop ends: each pass moves forward through the text, or jumps back to
// a group start after lowering that group's count, or reverts; and it
// reverts only when the format holds a data descriptor, which the passes
// after the reversion point then reach (the reversion group has met one).
const DataDescriptor* FormatScanner::scan(bool at_end) {
  if (current_left_ > 0) {
    --current_left_;
    return &current_;
  }
  for (;;) {
    const bool counted = at_digit();
    const int count = counted ? read_number() : 1;
    if (count == 0) output_.fail(kCodeBadFormat);
    // A count only goes with a group, X or a data descriptor.
    const char c = upper(look());
    if (counted && (c == ')' || c == '\'' || c == '/' || c == ',')) output_.fail(kCodeBadFormat);
    ++position_;  // past the end only when c is '\0', which fails below
    switch (c) {
      case '(':
        if (level_ == kMaxLevels) output_.fail(kCodeBadFormat);
        ++level_;
        levels_[level_] = Level{position_, count, count};
        if (level_ == 2) met_in_group_ = false;
        break;
      case ')':
        if (level_ > 1) {
          Level& group = levels_[level_];
          if (level_ == 2 && met_in_group_ && group.start != revert_start_) {
            revert_start_ = group.start;
            revert_level_ = 2;
            revert_count_ = group.count;
          }
          if (group.remaining > 1) {
            --group.remaining;
            position_ = group.start;
          } else {
            --level_;
          }
          break;
        }
        if (at_end || !met_any_) return nullptr;
        output_.end_record();
        position_ = revert_start_;
        level_ = revert_level_;
        levels_[level_] = Level{revert_start_, revert_count_, revert_count_};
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
        current_left_ = count - 1;
        met_any_ = true;
        met_in_group_ = true;
        return &current_;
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
    ++position_;
    d.digits = read_number();
    // E shows at least one significant digit: a zero value is the only one
    // with a zero first digit, and the exponent is defined by that digit.
    if (kind == 'E' && d.digits == 0) output_.fail(kCodeBadFormat);
    if (kind == 'E' && upper(look()) == 'E') {
      ++position_;
      d.exponent_digits = read_number();
      if (d.exponent_digits == 0) output_.fail(kCodeBadFormat);
    }
  }
  current_ = d;
}

// Characters stand as written, blanks included, up to the next apostrophe
// that is not doubled.
void FormatScanner::place_literal() {
  for (;;) {
    const std::size_t close = text_.find('\'', position_);
    if (close == std::string_view::npos) output_.fail(kCodeBadFormat);
    output_.place(text_.substr(position_, close - position_));
    position_ = close + 1;
    if (position_ >= text_.size() || text_[position_] != '\'') return;
    output_.place("'");
    ++position_;
  }
}

}  // namespace recio::format
