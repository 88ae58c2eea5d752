// The refusals of data outside the model, written once: their codes, and the
// rules that decide them. The input phase, the numbering and the profile
// refuse with these; the checker asks the same rules of the values it has
// watched being read, so the two can never disagree on what is outside.
#pragma once

#include <cstdint>

#include "model/store.h"

namespace pframe {

enum Refusal : int {
  kCountOutside = 1301,         // a count beyond its capacity, or below 0
  kRestraintOutside = 1302,     // a restraint code numbering cannot resolve
  kMemberEndOutside = 1303,     // a member end that names no joint
  kTooManyEquations = 1304,     // more unknowns than the store holds (a guard)
  kLoadedJointOutside = 1305,   // a joint load on no joint
  kLoadedMemberOutside = 1306,  // a member load on no member
  kRowsDiffer = 1307,           // PI unlike the rows the member loads fill
  kSkylineTooLarge = 1308,      // a profile beyond the stored entries (a guard)
};
inline constexpr int kFirstRefusal = kCountOutside;
inline constexpr int kLastRefusal = kSkylineTooLarge;

constexpr bool is_refusal(int code) { return code >= kFirstRefusal && code <= kLastRefusal; }

// The five counts of group 1, in the order the file gives them, each with
// the capacity of what it counts and its words in a refusal.
struct CountRow {
  const char* words;
  int capacity;
};
inline constexpr CountRow kCounts[5] = {
    {"members", MAXMEM},    {"joints", MAXJNT},      {"fixed-end rows", MAXFF},
    {"joint loads", MAXP1}, {"member loads", MAXP2},
};

// Counts, codes and numbers as read: INTEGER items, or REALs that name a
// joint or member (passed exactly, as double holds every float).
constexpr bool count_outside(double count, int capacity) { return count < 0 || count > capacity; }

// Why restraint code `code` of joint `joint` (1-based) of MJ joints is
// outside. Numbering resolves a code c > 1 through the entry of joint c,
// which must already hold its equation number: only earlier joints qualify.
enum class RestraintFault { kNone, kBelowZero, kAboveMJ, kItself, kLater };
constexpr RestraintFault restraint_outside(double code, int joint, double MJ) {
  if (code < 0) return RestraintFault::kBelowZero;
  if (code > MJ) return RestraintFault::kAboveMJ;
  if (code >= 2 && code == joint) return RestraintFault::kItself;
  if (code > joint) return RestraintFault::kLater;
  return RestraintFault::kNone;
}

// A member end names one of the joints 1..MJ.
constexpr bool member_end_outside(double joint, double MJ) { return joint < 1 || joint > MJ; }

// Whether a number held as a REAL names one of 1..count once truncated
// toward zero. Compared as a number, so that a value beyond the INTEGER
// range is simply outside (and a NaN fails every comparison).
constexpr bool names_one_of(double number, double count) {
  return number >= 1 && number < count + 1;
}

// The numbering of one restraint code: 0 held, 1 the next unknown (N grows
// by one), c > 1 the unknown of joint c in the same direction, `linked`,
// which the numbering of an earlier joint has already fixed. A negative code
// stays as it is; the input refuses it before numbering.
constexpr std::int32_t equation_of(std::int32_t code, std::int32_t& N, std::int32_t linked) {
  if (code == 0) return 0;
  if (code == 1) return N = N + 1;
  if (code > 1) return linked;
  return code;
}

// Whether a new unknown still fits the store's equations, N of them so far.
// Three a joint fill MAXEQ exactly, so this guards the store against a
// change of capacities rather than against any data.
constexpr bool equations_full(std::int32_t N) { return N >= MAXEQ; }

// The rows of fixed-end forces that member-load records fill: one row for
// each run of consecutive records of one member. `member` gives record r's
// member, truncated, for r = 1..records.
template <typename MemberOf>
constexpr std::int32_t fixed_end_rows(std::int32_t records, MemberOf member) {
  std::int32_t rows = 0;
  long long previous = 0;  // members are numbered from 1
  for (std::int32_t r = 1; r <= records; ++r) {
    const long long m = member(r);
    if (m != previous) ++rows;
    previous = m;
  }
  return rows;
}

// The profile must fit the stored entries of K. K holds the full triangle
// of MAXEQ equations, so like equations_full this guards the store against
// a change of capacities; no data reaches it.
constexpr bool skyline_too_large(std::int32_t entries) { return entries > MAXK; }

}  // namespace pframe
