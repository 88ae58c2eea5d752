// What the companion prints: support reactions, the equilibrium of the whole
// frame and the precision of the single-precision results, with the
// checker's own measures; and the checker's errors about the frame (a
// mechanism), for which nothing is drawn.
#pragma once

#include <string>
#include <vector>

#include "files/name_map.h"
#include "files/units.h"
#include "frame/analysis.h"
#include "rules/findings.h"
#include "rules/frame_checks.h"
#include "frame/mechanics.h"
#include "frame/stability.h"

namespace plot {

using namespace audit;

// Equilibrium is accepted while each sum stays within this share of every
// force (or moment, with its lever arm) that went into it, each term of each
// end force included. Those values are single-precision sums, rounded at
// 2^-24 (6E-08) a step; the frame's sums gather some hundreds of such
// roundings, about a thousand at most (297 unknowns at most; a joint carries
// at most 999 loads), which 1E-04, some 1700 of them, holds, while it
// stays below the 1E-03 that the tables' three trusted digits show.
// Measured: the clean frames stay below 3E-08 of the scale, the largest
// model (bench/models/FRAME99.DAT) at 2E-09, a cantilever with 999 loads on
// its tip at 2E-07; an end force 1 % off, as a load that the printed forces
// miss makes it, comes to some 3E-04 in the smallest frame.
inline constexpr double kBalanceTolerance = 1e-4;

struct Findings {
  // The checker's errors about the frame as a whole (a mechanism): where
  // there is one, nothing else here means anything and nothing is drawn.
  std::vector<Finding> errors;
  std::vector<Reaction> reactions;
  Balance balance;
  bool resolved = false;  // the double-precision solution exists
  Solution exact;         // that solution, where it exists
  PrecisionCheck precision;
  // The elastic critical load factor, where the frame was solved, and its
  // warning ("" for none). Apart from `warnings`, which are about the
  // numbers: this one is about the frame under its loads.
  CriticalLoad critical;
  std::string stability;
  std::vector<std::string> warnings;
};

// Reads analysis.frame, and its printed results where analysis.status is 0;
// where it is not, only the errors are filled.
Findings examine(const Analysis& analysis);

// The text for standard output; declared `units` are named in the
// reactions' heading; with the model's names, each joint and member beside
// its number.
std::string report_text(const Findings& findings, const audit::Units& units = {},
                        const NameMap& names = {});

// The checker's findings on a file that is drawn (its warnings and notes,
// and any error it has on a frame pframe solves), one line each as
// pframe-check writes them: they go before the report.
std::string checker_text(const std::string& path, const std::vector<Finding>& checker);

// The lines the drawing shows in red at its top: the companion's own
// warnings, then the checker's errors and warnings, each with its place in
// the file. The checker's precision and buckling warnings are left to the
// companion's own, which measure the same where both are given.
std::vector<std::string> drawn_warnings(const Findings& own,
                                        const std::vector<Finding>& checker);

}  // namespace plot
