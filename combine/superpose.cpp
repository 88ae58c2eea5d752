// Combinations by superposition: the terms resolved into fixed and
// patterned cases, the tables as factored sums with the units that make
// each value largest or smallest, the digits a combination and a case keep,
// and the fields in which pframe prints a value.
#include "combine/superpose.h"

#include <algorithm>
#include <cmath>

#include "rules/frame_checks.h"
#include "frame/measures.h"
#include "combine/data_file.h"
#include "combine/units.h"
#include "recio/render.h"
#include "reports/fields.h"

namespace combine {

namespace {

std::string asterisks(int width) {
  return std::string(static_cast<std::size_t>(width), '*');
}

}  // namespace

// The combinations point into the study (plan lines, cases, whole responses) and copy none of it,
// so the study must outlive them and its vectors must not be resized meanwhile. Terms keep their
// order within the fixed and the patterned list; a UnitChoice is matched to c.patterns by that
// position.
std::vector<Combination> resolve(const Study& study) {
  std::vector<Combination> out;
  for (const CombinationLine& line : study.plan.combinations) {
    Combination c;
    c.name = line.name;
    c.line = &line;
    for (const Term& t : line.terms) {
      const Case& k = study.cases[static_cast<std::size_t>(t.case_index)];
      if (k.pattern)
        c.patterns.push_back({t.factor, &k});
      else
        c.fixed.push_back({t.factor, &k.whole});
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string choice_text(const Combination& c, const UnitChoice& choice,
                        bool short_form) {
  std::string out;
  append_choice(c, choice, short_form, out);
  return out;
}

// Appends to out without clearing it, so a caller can build a longer text in one string. The short
// form applies only with exactly one patterned case; with two, the names are needed to tell the
// unit lists apart, as in "Q: m2 m3; S: none". The loop stops at the shorter of the patterns and
// the choice.
void append_choice(const Combination& c, const UnitChoice& choice,
                   bool short_form, std::string& out) {
  const bool one = short_form && c.patterns.size() == 1;
  for (std::size_t k = 0; k < c.patterns.size() && k < choice.size(); ++k) {
    if (k > 0) out += "; ";
    if (!one) {
      out += c.patterns[k].patterned->name;
      out += ": ";
    }
    if (choice[k].empty())
      out += one ? "-" : "none";
    else
      append_unit_list(*c.patterns[k].patterned, choice[k], out);
  }
}

Tables tables_of(const Combination& c, const Study& study) {
  Tables t;
  const std::size_t joints = study.frame.joints.size(),
                    members = study.frame.members.size();
  // The number of held joints is read from the first case's run, so the study needs at least one
  // case, and every response must list its reactions for the same joints in the same order.
  const std::size_t held = study.cases.front().whole.reactions.size();
  t.displacement.resize(joints);
  t.printed.resize(members);
  t.reaction.resize(held);
  for (std::size_t j = 0; j < joints; ++j)
    for (std::size_t d = 0; d < 3; ++d)
      t.displacement[j][d] = range_of(
          c, [&](const Response& r) { return r.displacement[j][d]; });
  for (std::size_t m = 0; m < members; ++m)
    for (std::size_t k = 0; k < 6; ++k)
      t.printed[m][k] =
          range_of(c, [&](const Response& r) { return r.printed[m][k]; });
  for (std::size_t h = 0; h < held; ++h)
    for (std::size_t d = 0; d < 3; ++d)
      t.reaction[h][d] = range_of(
          c, [&](const Response& r) { return r.reactions[h].value[d]; });
  return t;
}

void add_factored(const audit::Frame& loads, double factor,
                  std::vector<audit::JointLoad>& joint_loads,
                  std::vector<audit::MemberLoad>& member_loads) {
  // Each load is copied before it is scaled, so the response's own loads stay as they were. The
  // results are appended, which lets one call per term gather a whole combination's loads in the
  // same two vectors.
  for (audit::JointLoad l : loads.joint_loads) {
    l.fx *= factor, l.fy *= factor, l.m *= factor;
    joint_loads.push_back(l);
  }
  for (audit::MemberLoad l : loads.member_loads) {
    switch (l.kind) {
      case audit::LoadKind::kImposed:
        for (double& d : l.imposed) d *= factor;
        break;
      case audit::LoadKind::kThermal:
        // Strains are linear in the temperatures; the coefficient in a and
        // the depth in q are properties of the member.
        l.t1 *= factor, l.t2 *= factor, l.t0 *= factor;
        break;
      case audit::LoadKind::kPointForce:
      case audit::LoadKind::kCouple:
      case audit::LoadKind::kUniform:
      case audit::LoadKind::kRising:
      case audit::LoadKind::kAxialPoint:
      case audit::LoadKind::kAxialUniform:
        l.q *= factor;
        break;
    }
    member_loads.push_back(l);
  }
}

Trust trust_of(const Combination& c, const Study& study, const Tables& t) {
  Trust out;
  // One response without a double-precision solution, even a single unit's, is enough to leave the
  // result at its defaults. The digits then still read 7, so known has to be checked before they
  // are used.
  bool exact = true;
  for (const FixedTerm& f : c.fixed) exact = exact && f.response->exact.solved;
  for (const PatternTerm& p : c.patterns)
    for (const Unit& u : p.patterned->units)
      exact = exact && u.response.exact.solved;
  if (!exact) return out;
  out.known = true;

  // The scales are the combination's own double-precision values, the
  // largest and the smallest, and not its cases' loads: where cases cancel
  // (G - 1.5 W), the loads of each are large beside what is left, and the
  // digits lost are the ones that count.
  const audit::Frame& loaded = study.frame;
  audit::Scales s{};
  for (const bool largest : {true, false}) {
    // Each component takes its own extreme, possibly from a different choice of units, so sol is
    // no single state of the frame. It serves only to find the scales, and the larger of the two
    // passes is kept for each.
    audit::Solution sol;
    sol.solved = true;
    const auto pick = [&](const Range& r) {
      return largest ? r.largest : r.smallest;
    };
    for (std::size_t j = 0; j < study.frame.joints.size(); ++j) {
      std::array<double, 3> d{};
      for (std::size_t k = 0; k < 3; ++k)
        d[k] = pick(range_of(c, [&](const Response& r) {
          return r.exact.displacement[j][k];
        }));
      sol.displacement.push_back(d);
    }
    for (std::size_t m = 0; m < study.frame.members.size(); ++m) {
      audit::Six f{};
      for (std::size_t k = 0; k < 6; ++k)
        f[k] = pick(range_of(
            c, [&](const Response& r) { return r.exact.printed[m][k]; }));
      sol.printed.push_back(f);
    }
    const audit::Scales one = audit::scales(loaded, sol);
    s.force = std::max(s.force, one.force);
    s.moment = std::max(s.moment, one.moment);
    s.translation = std::max(s.translation, one.translation);
    s.rotation = std::max(s.rotation, one.rotation);
  }

  // Each value's error bound: every response that may enter it, with
  // |factor|.
  const auto bound = [&](auto error) {
    // Absolute factors keep errors from cancelling: with factors 1 and -1.5 and errors of 0.002
    // and 0.004, the bound is 0.002 + 0.006 = 0.008. All units count, whether or not they are
    // present in the extreme.
    double b = 0;
    for (const FixedTerm& f : c.fixed)
      b += std::fabs(f.factor) * error(*f.response);
    for (const PatternTerm& p : c.patterns)
      for (const Unit& u : p.patterned->units)
        b += std::fabs(p.factor) * error(u.response);
    return b;
  };
  // Keeps the largest error that shows in the printed digits. The first of equal ones stays, and
  // an infinite ratio, from a scale of zero, is accepted here and brings the digits down to 0.
  const auto note = [&](double relative, bool at_joint, std::size_t where,
                        std::size_t component) {
    if (relative <= out.relative) return;
    out.relative = relative;
    out.at_joint = at_joint;
    out.where = static_cast<int>(where + 1);
    out.component = static_cast<int>(component);
  };
  const auto every = [&](double relative, bool at_joint, std::size_t where,
                         std::size_t component) {
    // Written so that a NaN is rejected too. Infinite ratios are left out, since a tiny error on a
    // quantity whose scale is zero would otherwise hide every finite bound.
    if (!(relative > out.bound) || !std::isfinite(relative)) return;
    out.bound = relative;
    out.bound_at_joint = at_joint;
    out.bound_where = static_cast<int>(where + 1);
    out.bound_component = static_cast<int>(component);
  };
  for (std::size_t j = 0; j < t.displacement.size(); ++j)
    for (std::size_t k = 0; k < 3; ++k) {
      const double e = bound(
          [&](const Response& r) { return r.displacement_error[j][k]; });
      const Range& v = t.displacement[j][k];
      // Only what goes beyond the last digit the table prints counts.
      const double resolution =
          std::max(audit::displacement_resolution(v.largest),
                   audit::displacement_resolution(v.smallest));
      const double scale = k < 2 ? s.translation : s.rotation;
      // Recorded before the resolution test below, because the largest bound of all must include
      // those that the printed digits hide.
      every(scale > 0 ? e / scale : HUGE_VAL, true, j, k);
      if (!(e > resolution)) continue;
      note(scale > 0 ? e / scale : HUGE_VAL, true, j, k);
    }
  for (std::size_t m = 0; m < t.printed.size(); ++m)
    for (std::size_t k = 0; k < 6; ++k) {
      const double e =
          bound([&](const Response& r) { return r.printed_error[m][k]; });
      // Components 2 and 5 are the end moments, measured against the moment scale; the other four
      // are forces.
      const double scale = k % 3 == 2 ? s.moment : s.force;
      every(scale > 0 ? e / scale : HUGE_VAL, false, m, k);
      if (!(e > audit::kForceResolution)) continue;
      note(scale > 0 ? e / scale : HUGE_VAL, false, m, k);
    }
  // A relative error of 0.002 gives 5 / 0.002 = 2500, whose logarithm is 3.4, so 3 digits. The
  // ratio must be above zero, which both uses check first; the result is held between 0 and 7.
  const auto digits_of = [](double relative) {
    return static_cast<int>(std::clamp(std::floor(std::log10(5 / relative)), 0.0, 7.0));
  };
  if (out.relative > 0) out.digits = digits_of(out.relative);
  // The digits the largest bound leaves, where they are fewer, and that
  // bound named as the one that sets them.
  if (out.bound > 0 && std::max(3, digits_of(out.bound)) < out.digits) {
    // With no visible error and a largest bound of 0.02, the formula gives 2 digits and the floor
    // raises that to 3.
    out.digits = std::max(3, digits_of(out.bound));
    // Where no error goes beyond the printed digits, relative stays 0 and no place is named,
    // though the digits have been lowered.
    if (out.relative > 0) {
      out.relative = out.bound;
      out.at_joint = out.bound_at_joint;
      out.where = out.bound_where;
      out.component = out.bound_component;
    }
  }
  return out;
}

// The whole run is measured first, then each unit, and the least count wins. A -1 from any of them
// ends the loop and is returned, since a minimum over the remaining runs would suggest a precision
// that was not measured. A case without units keeps the whole run's result.
int case_digits(const Case& c) {
  const auto digits = [](const Response& r) {
    if (!r.exact.solved) return -1;
    return audit::precision(r.frame, r.exact, r.displacement, r.printed).digits();
  };
  int out = digits(c.whole);
  for (const Unit& u : c.units) {
    const int d = digits(u.response);
    if (out < 0 || d < 0) {
      out = -1;
      break;
    }
    out = std::min(out, d);
  }
  return out;
}

std::string displacement_field(double value) {
  const pframe::RealField& f = pframe::kDisplacementField;
  float real = 0;
  // A value that to_real does not accept fills the field with asterisks at the same width, so the
  // table's columns stay aligned.
  if (!to_real(value, real)) return asterisks(f.width);
  std::string text;
  recio::render::render_exponent(real, f.width, f.digits, 2, text);
  return text;
}

// Works as displacement_field does, but in fixed notation with the end-force field's width and
// digits. The value is rounded to REAL before it is rendered, so the decimal text comes from the
// single-precision number.
std::string force_field(double value) {
  const pframe::RealField& f = pframe::kEndForceField;
  float real = 0;
  if (!to_real(value, real)) return asterisks(f.width);
  std::string text;
  recio::render::render_fixed(real, f.width, f.digits, text);
  return text;
}

}  // namespace combine
