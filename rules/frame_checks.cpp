// The findings about the frame as a whole: a mechanism, end forces too wide
// for their field, and too few trustworthy digits, each worded and placed
// at the joint or member it concerns. What they measure is worked out in
// frame_model.cpp and measures.cpp; this file only decides and words.
#include "rules/frame_checks.h"
#include "rules/frame_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "recio/render.h"
#include "reports/fields.h"

namespace audit {

FrameCase::FrameCase(const Analysis& a, const Places& p, bool solved_and_printed)
    : analysis(a),
      frame(a.frame),
      places(p),
      printed(solved_and_printed),
      all_the_same(printed ? "; pframe prints numbers for it all the same, "
                             "with status 0, and they mean nothing"
                           : ""),
      motion(free_motion(frame)) {}

const Solution& FrameCase::exact() const {
  if (!exact_) exact_ = reference_solution(frame);
  return *exact_;
}

Location place(const std::vector<Location>& places, int number) {
  return number >= 1 && number <= static_cast<int>(places.size())
             ? places[static_cast<std::size_t>(number - 1)]
             : Location{};
}

namespace {

const char* const kDisplacementName[3] = {"NX", "NY", "NF"};
const char* const kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};

std::string sci(double value, int digits = 3) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", digits, value);
  return text;
}

// "x, y and rotation"
std::string listed(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += k + 1 == words.size() ? " and " : ", ";
    out += words[k];
  }
  return out;
}

// "joint 1 in rotation; joint 2 in x, y and rotation"
std::string joints_and_directions(const std::vector<JointDirection>& all) {
  std::string out;
  for (std::size_t k = 0; k < all.size();) {
    std::vector<std::string> directions;
    const int joint = all[k].joint;
    for (; k < all.size() && all[k].joint == joint; ++k)
      directions.push_back(kDirectionName[all[k].direction]);
    if (!out.empty()) out += "; ";
    out += "joint " + std::to_string(joint) + " in " + listed(directions);
  }
  return out;
}

Location at(const std::vector<Location>& places, int number) {
  return place(places, number);
}

// The checks below need every member between two distinct joints of the
// frame; a frame that is not so has its own findings, made by the input
// rules.
bool well_formed(const Frame& frame) {
  const int joints = static_cast<int>(frame.joints.size());
  for (const Member& m : frame.members) {
    if (m.i < 1 || m.i > joints || m.j < 1 || m.j > joints) return false;
    const Joint &a = frame.joint(m.i), &b = frame.joint(m.j);
    if (!(std::hypot(b.x - a.x, b.y - a.y) > 0)) return false;
  }
  for (const JointLoad& l : frame.joint_loads)
    if (l.joint < 1 || l.joint > joints) return false;
  for (const MemberLoad& l : frame.member_loads)
    if (l.member < 1 || l.member > static_cast<int>(frame.members.size()))
      return false;
  return true;
}

// The joints that stand only as points along a straight member: two members
// in line, nothing held, tied or loaded there. A frame cut so is read along
// its beams, which the drawing companion does from one member's end forces.
bool cut_finely(const Frame& frame) {
  std::vector<std::vector<int>> at(frame.joints.size());
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    at[frame.member(m).i - 1].push_back(m);
    at[frame.member(m).j - 1].push_back(m);
  }
  std::vector<bool> loaded(frame.joints.size(), false);
  for (const JointLoad& l : frame.joint_loads) loaded[l.joint - 1] = true;
  for (std::size_t j = 0; j < frame.joints.size(); ++j) {
    if (at[j].size() != 2 || loaded[j]) continue;
    bool free = true;
    for (int d = 0; d < 3; ++d) free = free && frame.joints[j].code[d] == 1;
    if (!free) continue;
    const Axis a = axis(frame, at[j][0]), b = axis(frame, at[j][1]);
    if (std::fabs(a.c * b.s - a.s * b.c) < 1e-6) return true;
  }
  return false;
}

// A double as the REAL the tables would hold; beyond the REAL range it
// would not even be stored, and prints as the widest value would.
float as_real(double value) {
  const double limit = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::clamp(value, -limit, limit));
}

std::string printed_fixed(double value) {
  std::string text;
  recio::render::render_fixed(as_real(value), pframe::kEndForceField.width,
                              pframe::kEndForceField.digits, text);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

std::string printed_exponent(double value) {
  std::string text;
  recio::render::render_exponent(as_real(value), pframe::kDisplacementField.width,
                                 pframe::kDisplacementField.digits, 2, text);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

// "-9999999.999 to 99999999.999": what an F field holds, the minus taking
// the place of a digit.
std::string field_range(const pframe::RealField& field) {
  const int whole = field.width - field.digits - 1;
  const std::string decimals(static_cast<std::size_t>(field.digits), '9');
  return "-" + std::string(static_cast<std::size_t>(whole - 1), '9') + "." +
         decimals + " to " + std::string(static_cast<std::size_t>(whole), '9') +
         "." + decimals;
}

bool asterisks(double value) {
  return printed_fixed(value).find('*') != std::string::npos;
}

// Two joints at one place that share no translation: a hinge meant by
// coincident joints, one left with codes of its own. They move apart as
// freely as two frames (a mechanism, often, which the frame rules name
// without saying why).
void coincident_joints(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const int n = static_cast<int>(frame.joints.size());
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i) {
      const Joint& a = frame.joint(i);
      const Joint& b = frame.joint(j);
      if (a.x != b.x || a.y != b.y) continue;
      bool tied = false;
      for (int d = 0; d < 2; ++d) {
        const int ca = a.code[static_cast<std::size_t>(d)];
        const int cb = b.code[static_cast<std::size_t>(d)];
        tied = tied || cb == i || ca == j || (ca == 0 && cb == 0) ||
               (cb > 1 && cb == ca);
      }
      if (tied) continue;
      char place[64];
      std::snprintf(place, sizeof place, "(%.7g, %.7g)", a.x, a.y);
      out.push_back(
          {&rule(RuleId::kCoincidentJoints), 0, at(c.places.joint_codes, j),
           "joints " + std::to_string(i) + " and " + std::to_string(j) +
               " stand at one place, " + place +
               ", but share no displacement: they move apart as freely as "
               "two frames; a hinge there ties x and y with codes naming "
               "the earlier joint (joint " +
               std::to_string(j) + ": " + std::to_string(i) + " " +
               std::to_string(i) + " 1)"});
      return;  // one is enough: the others read alike
    }
}

// The frame can move without straining a member: a free direction that no
// member reaches, joint by joint, and the free motions besides.
void mechanism(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const FreeMotion& motion = c.motion;
  const Places& places = c.places;
  const std::string& all_the_same = c.all_the_same;
  const Rule& rule = audit::rule(RuleId::kMechanism);
  // A free direction that no member reaches, joint by joint.
  for (std::size_t k = 0; k < motion.unstiffened.size();) {
    const int joint = motion.unstiffened[k].joint;
    std::vector<JointDirection> here;
    for (; k < motion.unstiffened.size() &&
           motion.unstiffened[k].joint == joint;
         ++k)
      here.push_back(motion.unstiffened[k]);
    out.push_back(
        {&rule, 0, at(places.joint_codes, joint),
         "the frame is a mechanism: " + joints_and_directions(here) +
             " is free, but no member stiffens it" + all_the_same});
  }
  // Unknowns, not joint directions: joints tied by one unknown share it.
  const Equations e = assemble(frame);
  std::vector<int> unknowns;
  for (const JointDirection& d : motion.unstiffened)
    unknowns.push_back(e.eq[d.joint - 1][d.direction]);
  std::sort(unknowns.begin(), unknowns.end());
  const int others =
      motion.free -
      static_cast<int>(std::unique(unknowns.begin(), unknowns.end()) -
                       unknowns.begin());
  if (others > 0 && !motion.moving.empty()) {
    const std::string count =
        others == 1 ? "one free motion"
                    : std::to_string(others) + " independent free motions";
    out.push_back({&rule, 0, at(places.joint_codes, motion.moving[0].joint),
                   "the frame is a mechanism, free to move without "
                   "straining any member (" +
                       count + "): " + joints_and_directions(motion.moving) +
                       all_the_same});
  }
}

// End forces that the end-force table prints as asterisks, with the force
// unit that fits, or the temperature load that no unit mends.
void end_force_overflows(const FrameCase& fc, std::vector<Finding>& out) {
  const Frame& frame = fc.frame;
  const Analysis& analysis = fc.analysis;
  const Places& places = fc.places;
  const Rule& overflow = rule(RuleId::kFieldOverflow);
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Six& f = analysis.printed[m - 1];
    int worst = -1;
    for (int c = 0; c < 6; ++c)
      if (asterisks(f[c]) &&
          (worst < 0 || std::fabs(f[c]) > std::fabs(f[worst])))
        worst = c;
    if (worst < 0) continue;
    double factor = 1000;
    for (; factor < 1e30; factor *= 1000) {
      bool fits = true;
      for (int c = 0; c < 6; ++c) fits = fits && !asterisks(f[c] / factor);
      if (fits) break;
    }
    // A temperature load that no material has, or a settlement beyond any
    // a frame takes, makes these forces: the record says why, and no force
    // unit mends it. The member's own first, else the frame's first.
    const auto explains = [&](const MemberLoad& l) {
      if (thermal_strain(l) > kThermalStrainAbove) return true;
      if (pframe::load_kind(l.kind).extra != pframe::Extra::kEndDisplacements) return false;
      const double size = frame_size(frame);
      for (int k = 0; k < 6; ++k)
        if (std::fabs(l.imposed[static_cast<std::size_t>(k)]) >
            (k % 3 == 2 ? kRotationAbove : kTranslationAbove * size))
          return true;
      return false;
    };
    int record = 0;
    for (std::size_t r = 0; r < frame.member_loads.size() && record == 0; ++r)
      if (frame.member_loads[r].member == m && explains(frame.member_loads[r]))
        record = static_cast<int>(r) + 1;
    for (std::size_t r = 0; r < frame.member_loads.size() && record == 0; ++r)
      if (explains(frame.member_loads[r])) record = static_cast<int>(r) + 1;
    if (record != 0) {
      const MemberLoad& l = frame.member_loads[static_cast<std::size_t>(record - 1)];
      const bool thermal = pframe::load_kind(l.kind).extra == pframe::Extra::kTemperatures;
      const Location line = place(places.member_loads, record);
      std::string which = l.member == m && thermal
                              ? std::string("its temperature load")
                              : std::string(thermal ? "the temperature load" : "the imposed displacements") +
                                    " of member-load record " + std::to_string(record) +
                                    (line.line > 0 ? " (line " + std::to_string(line.line) + ")" : "");
      out.push_back(
          {&overflow, 0, at(places.member_ends, m),
           "member " + std::to_string(m) + ": " + kForceName[worst] + " = " +
               sci(f[worst]) +
               " prints as asterisks in the end-force table, which holds " +
               field_range(pframe::kEndForceField) + "; " + which +
               (thermal ? " is a strain no material has (a and the depth q swapped, or a "
                          "coefficient not in 1/K?)"
                        : " are beyond any a frame takes (a settlement in mm in a file "
                          "in m?)") +
               ": mend that, not the force unit"});
      continue;
    }
    const std::string unit =
        factor == 1000  ? " (kN for N, with EA, EI and every load in it)"
        : factor == 1e6 ? " (MN for N, with EA, EI and every load in it)"
                        : " (with EA, EI and every load in it)";
    out.push_back(
        {&overflow, 0, at(places.member_ends, m),
         "member " + std::to_string(m) + ": " + kForceName[worst] + " = " +
             sci(f[worst]) +
             " prints as asterisks in the end-force table, which holds " +
             field_range(pframe::kEndForceField) + "; a force unit " +
             (factor < 1e7 ? std::to_string(static_cast<long>(factor))
                           : sci(factor, 0)) +
             " times larger fits" + unit});
  }
}

// Fewer trustworthy digits than a reader takes for granted: the printed
// results against the double-precision solution, the worst named.
void few_digits(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const Analysis& analysis = c.analysis;
  const Places& places = c.places;
  const Solution& exact = c.exact();
  if (!exact.solved) return;
  const PrecisionCheck check =
      precision(frame, exact, analysis.displacement, analysis.printed);
  if (!check.ok()) {
    const Scales s = scales(frame, exact);
    const bool at_joint =
        check.displacements.digits < check.end_forces.digits ||
        (check.displacements.digits == check.end_forces.digits &&
         check.displacements.relative > check.end_forces.relative);
    const Deviation& d = at_joint ? check.displacements : check.end_forces;
    // The values as the table shows them.
    std::string what, shown, exact_shown, against;
    if (at_joint) {
      what = "joint " + std::to_string(d.where) + "'s " +
             kDisplacementName[d.component];
      shown = printed_exponent(analysis.displacement[d.where - 1][d.component]);
      exact_shown =
          printed_exponent(exact.displacement[d.where - 1][d.component]);
      against = d.component < 2
                    ? "the largest translation, " + sci(s.translation, 2)
                    : "the frame's rotation scale, " + sci(s.rotation, 2);
    } else {
      what =
          "member " + std::to_string(d.where) + "'s " + kForceName[d.component];
      shown = printed_fixed(analysis.printed[d.where - 1][d.component]);
      exact_shown = printed_fixed(exact.printed[d.where - 1][d.component]);
      against = d.component % 3 != 2
                    ? "the largest force, " + sci(s.force, 2)
                    : "the frame's moment scale, " + sci(s.moment, 2);
    }
    std::string message =
        (d.digits == 0 ? std::string("no significant digit")
         : d.digits == 1
             ? std::string("only 1 significant digit")
             : "only " + std::to_string(d.digits) + " significant digits") +
        " of the printed results can be trusted in single precision: " + what +
        " prints " + shown + " where the double-precision solution gives " +
        exact_shown + " (the difference, " + sci(d.relative, 1) + " of " +
        against + ", is the largest)";
    if (cut_finely(frame))
      message +=
          "; joints that only cut a straight member into pieces cost digits: "
          "to read values along a beam, keep one member and read "
          "pframe-plot's diagrams of N, Q and M";
    out.push_back({&rule(RuleId::kFewDigits), 0,
                   at_joint ? at(places.joint_codes, d.where)
                            : at(places.member_ends, d.where),
                   message});
  }
}

// When a frame rule has something to say: of any frame read whole; of one
// that is no mechanism; of one whose results pframe printed as well.
enum class Needs { kFrame, kStanding, kPrinted };

struct FrameRule {
  Needs needs;
  void (*check)(const FrameCase&, std::vector<Finding>&);
};

// Every frame rule, in the order its findings come at one place. A new one
// is a function (here or in a file of frame_rules.h) and a row here, and its
// row in rules.def.
constexpr FrameRule kFrameRules[] = {
    {Needs::kFrame, coincident_joints},
    {Needs::kPrinted, frame_rules::member_through_joint},
    {Needs::kPrinted, frame_rules::member_twice},
    {Needs::kFrame, mechanism},
    {Needs::kPrinted, frame_rules::load_loads_nothing},
    {Needs::kPrinted, frame_rules::record_twice},
    {Needs::kPrinted, frame_rules::joint_load_into_support},
    {Needs::kPrinted, frame_rules::load_against_neighbours},
    {Needs::kPrinted, frame_rules::far_tie},
    {Needs::kPrinted, frame_rules::member_hangs},
    {Needs::kPrinted, end_force_overflows},
    {Needs::kPrinted, few_digits},
    {Needs::kPrinted, frame_rules::beyond_small_displacements},
    {Needs::kPrinted, frame_rules::near_buckling},
};

// Data at the edge of the REAL range can make the stiffness overflow even
// in double precision; nothing can be said of such a frame, and the
// analysis program's own fault (or the input rules) says it.
bool finite_stiffness(const Frame& frame) {
  const Equations e = assemble(frame);
  for (int i = 0; i < e.count; ++i) {
    if (!std::isfinite(e.p[i])) return false;
    for (double v : e.k[i])
      if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

std::vector<Finding> frame_findings(const Analysis& analysis,
                                    const Places& places, BucklingLeft* left) {
  std::vector<Finding> out;
  const Frame& frame = analysis.frame;
  // A run that solved read the whole file, whether it says so or not.
  const bool read = analysis.complete || analysis.status == 0;
  if (!read || !well_formed(frame) || !finite_stiffness(frame)) return out;
  const bool printed = analysis.status == 0 &&
                       analysis.displacement.size() == frame.joints.size() &&
                       analysis.printed.size() == frame.members.size();
  const FrameCase c(analysis, places, printed);
  for (const FrameRule& rule : kFrameRules) {
    if (rule.needs != Needs::kFrame && c.motion.mechanism()) continue;
    if (rule.needs == Needs::kPrinted && !c.printed) continue;
    if (left != nullptr && rule.check == frame_rules::near_buckling) {
      // What the rule would read, kept for its caller.
      const Solution& exact = c.exact();
      if (!exact.solved) continue;
      left->pending = true;
      left->reference_printed = exact.printed;
      left->member_ends = places.member_ends;
      continue;
    }
    rule.check(c, out);
  }
  return out;
}

}  // namespace audit
