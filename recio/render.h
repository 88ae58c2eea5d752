// Rendering of one item into a field of a record.
//
// Each routine appends exactly one field to `out` and leaves what is already
// there untouched. A field never grows beyond its width: a value that does not
// fit is written as `width` asterisks.
//
// REAL values are rounded once, on the exact binary value as stored, to at
// most 7 significant digits, a value exactly halfway going away from zero;
// digit positions the field shows beyond the seventh significant digit are
// written as "0". There is no digit before the decimal point for a value that
// rounds below 1 in magnitude, and no sign on a value that rounds to zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace recio::render {

// The most significant digits a REAL ever shows.
inline constexpr int kRealDigits = 7;

// Iw: the digits, "-" for a negative value, right-justified.
void render_integer(std::int32_t value, int width, std::string& out);

// Fw.d: integer digits, ".", exactly `digits` digits after the point.
void render_fixed(float value, int width, int digits, std::string& out);

// Ew.d with `exponent_digits` exponent digits: ".", `digits` significant
// digits, "E", the exponent's sign and its digits with leading zeros. An
// exponent too long for its digits fills the field with asterisks, except
// that 3 digits where 2 are given replace the "E".
void render_exponent(float value, int width, int digits, int exponent_digits,
                     std::string& out);

// All the decimal digits of a finite value, from the natural number alone
// (the slow way that the fields take only for the tiniest values), for
// cross-checks: |value| = 0.digits * 10^exponent, trailing zeros dropped.
// Writes at most kExactDigitsMax characters; returns their count, 0 for zero.
inline constexpr int kExactDigitsMax = 128;
int exact_digits(float value, char* digits, int& exponent);

// A (width 0) places the whole text; Aw the first w characters, or w minus
// length blanks and then the whole text.
void render_text(const char* text, std::size_t length, int width,
                 std::string& out);

// The same fields written in place: exactly `width` characters (width > 0)
// at `field`, or for A without a width the `length` of the text. A record
// built in a buffer of its own takes its fields here without a string in
// between.
void render_integer_to(std::int32_t value, int width, char* field);
void render_fixed_to(float value, int width, int digits, char* field);
void render_exponent_to(float value, int width, int digits, int exponent_digits,
                        char* field);
void render_text_to(const char* text, std::size_t length, int width, char* field);

// Iw with w at most kSlackField, into a record that may be written for
// kSlackField bytes from `field` (what lies beyond the width is left
// blank): the field as render_integer_to writes it, the blanks in one
// fixed-size copy.
inline constexpr int kSlackField = 16;
void render_integer_in_slack(std::int32_t value, int width, char* field);

}  // namespace recio::render
