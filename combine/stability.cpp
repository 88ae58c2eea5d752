// A combination's axial forces summed from its cases', its factor found on
// them, and its factored loads solved to second order.
#include "combine/stability.h"

#include <cmath>

#include "combine/parallel.h"
#include "frame/frame_model.h"

namespace combine {

namespace {

// A force in the digits of the end-force table, without its field's blanks.
std::string force_words(double value) {
  // The field must hold at least one character that is not a blank: with none, the search gives
  // npos and substr throws.
  const std::string field = force_field(value);
  return field.substr(field.find_first_not_of(' '));
}

// Takes the double-precision end forces where that solution exists and falls back on the printed
// single-precision ones, with the response's own frame and loads either way.
std::vector<audit::AxialForce> forces_of(const Response& r) {
  return audit::axial_forces(r.frame,
                             r.exact.solved ? r.exact.printed : r.printed);
}

}  // namespace

// The keys are addresses of responses inside the study, so the table holds good only while the
// study's cases and units stay where they are.
CaseForces case_forces(const Study& study, int threads) {
  std::vector<const Response*> responses;
  for (const Case& c : study.cases) {
    responses.push_back(&c.whole);
    for (const Unit& u : c.units) responses.push_back(&u.response);
  }
  // One slot a response, each written by one task only; the map is filled afterwards on one
  // thread, since inserting into an unordered_map from several at once is a data race.
  std::vector<std::vector<audit::AxialForce>> forces(responses.size());
  parallel_for(responses.size(), [&](std::size_t k) {
    forces[k] = forces_of(*responses[k]);
  }, threads);
  CaseForces out;
  for (std::size_t k = 0; k < responses.size(); ++k)
    out.emplace(responses[k], std::move(forces[k]));
  return out;
}

// For a single combination without a shared table: works out just the responses it takes. A case
// named twice is stored once, and its factors still add, because they are applied term by term
// later.
Stability stability_of(const Combination& c, const Study& study) {
  CaseForces forces;
  for (const FixedTerm& t : c.fixed)
    forces.emplace(t.response, forces_of(*t.response));
  for (const PatternTerm& p : c.patterns)
    for (const Unit& u : p.patterned->units)
      forces.emplace(&u.response, forces_of(u.response));
  return stability_of(c, study, forces);
}

Stability stability_of(const Combination& c, const Study& study,
                       const CaseForces& known) {
  Stability out;
  // References to the elements of an unordered_map outlive a rehash, so the pointers kept in
  // unit_forces stay good while further responses are added here.
  CaseForces missing;  // a response the table was not given
  const auto of = [&](const Response& r) -> const std::vector<audit::AxialForce>& {
    if (auto at = known.find(&r); at != known.end()) return at->second;
    return missing.try_emplace(&r, forces_of(r)).first->second;
  };
  std::vector<audit::AxialForce> fixed;
  for (const FixedTerm& t : c.fixed)
    audit::add_forces(fixed, of(*t.response), t.factor);
  // Indexed by patterned term, then by unit in the order of the case's units; the numbers in a
  // UnitChoice index the same lists.
  std::vector<std::vector<const std::vector<audit::AxialForce>*>> unit_forces;
  for (const PatternTerm& p : c.patterns) {
    unit_forces.emplace_back();
    for (const Unit& u : p.patterned->units)
      unit_forces.back().push_back(&of(u.response));
  }
  // A unit is present where its factored forces do positive work in the
  // mode: first the mode of the fixed terms with every unit that
  // compresses, then each mode of the choice before, until the choice
  // stays (a few rounds; the last is kept).
  UnitChoice choice(c.patterns.size());
  const auto sum_of = [&](const UnitChoice& ch) {
    std::vector<audit::AxialForce> sum = fixed;
    for (std::size_t p = 0; p < ch.size(); ++p)
      for (int u : ch[p])
        audit::add_forces(sum, *unit_forces[p][static_cast<std::size_t>(u)],
                          c.patterns[p].factor);
    return sum;
  };
  for (std::size_t p = 0; p < c.patterns.size(); ++p)
    for (std::size_t u = 0; u < unit_forces[p].size(); ++u) {
      // Tension is positive, so compression counts as minus force times length, with the factor's
      // sign. With factor 1.5, pieces of N -20 over 4 and N 10 over 3 give 120 - 45 = 75, and the
      // unit is present; with factor -1.5 the sum is -75 and it is left out.
      double compression = 0;
      for (const audit::AxialForce& f : *unit_forces[p][u])
        for (const audit::AxialPiece& piece : f)
          compression -= c.patterns[p].factor * piece.n * piece.length;
      if (compression > 0) choice[p].push_back(static_cast<int>(u));
    }
  if (c.fixed.empty() && c.patterns.empty()) return out;
  std::vector<audit::AxialForce> forces = sum_of(choice);
  // The sum is empty where there is no fixed term and no unit was chosen; the solver then gets the
  // frame's own list of zero forces.
  if (forces.empty()) forces = audit::no_axial_forces(study.frame);
  out.critical = audit::critical_load(study.frame, forces);
  // At most four further solutions; a combination without a patterned case keeps its first.
  for (int round = 0; round < 4 && c.patterned(); ++round) {
    if (out.critical.status != audit::Buckling::kFound ||
        out.critical.mode.empty())
      break;
    UnitChoice next(c.patterns.size());
    for (std::size_t p = 0; p < c.patterns.size(); ++p)
      for (std::size_t u = 0; u < unit_forces[p].size(); ++u) {
        // The work is summed over the members, and only its sign together with the factor's
        // decides: work -3 under factor -1 counts as 3, so the unit is present.
        double work = 0;
        for (double w : audit::mode_work(study.frame, *unit_forces[p][u],
                                         out.critical.mode))
          work += w;
        if (c.patterns[p].factor * work > 0)
          next[p].push_back(static_cast<int>(u));
      }
    // Both choices list their units in ascending order, so equal lists mean the same units, and
    // solving again would give the same answer.
    if (next == choice) break;
    const audit::CriticalLoad tried =
        audit::critical_load(study.frame, sum_of(next));
    // Keep the choice that buckles sooner.
    if (tried.status == audit::Buckling::kFound &&
        tried.factor < out.critical.factor) {
      // Choice and factor change together, so the units reported are those the factor was found
      // with. After 6.2, a trial of 5.8 is kept and the next round starts from its mode; a trial
      // of 5.9 after that is dropped and ends the search.
      choice = next;
      out.critical = tried;
    } else {
      break;
    }
  }
  out.units = choice;
  return out;
}

SecondOrderAnswer second_order_of(const Combination& c, const Study& study) {
  SecondOrderAnswer out;
  // Refused before any frame is built, so the tables stay empty and the reason names the first
  // patterned case.
  if (c.patterned()) {
    out.why = "it has a patterned case (" + c.patterns.front().patterned->name +
              "): second order does not superpose, and its extremes are no "
              "one set of loads";
    return out;
  }
  // A reference into the answer: the loaded frame goes back to the caller with the result.
  audit::Frame& loaded = out.loaded;
  loaded = study.frame;
  loaded.joint_loads.clear();
  loaded.member_loads.clear();
  // Loads are factored and gathered before the one solution, since second-order results cannot be
  // scaled and added afterwards.
  for (const FixedTerm& t : c.fixed)
    add_factored(t.response->frame, t.factor, loaded.joint_loads,
                 loaded.member_loads);
  out.result = audit::second_order(loaded);
  // An empty reason means solved; otherwise the result is returned with its tables empty.
  out.why = audit::refusal(out.result);
  if (!out.why.empty()) return out;
  const audit::Solution& s = out.result.solution;
  const std::vector<audit::Reaction> held = audit::reactions(loaded, s.printed);
  Tables& t = out.tables;
  // The tables hold a smallest and a largest value; one set of loads has only one, so it fills
  // both ends of each range.
  for (const auto& d : s.displacement)
    t.displacement.push_back(
        {Range{d[0], d[0]}, Range{d[1], d[1]}, Range{d[2], d[2]}});
  for (const audit::Six& f : s.printed) {
    std::array<Range, 6> row;
    for (std::size_t k = 0; k < 6; ++k) row[k] = Range{f[k], f[k]};
    t.printed.push_back(row);
  }
  for (const audit::Reaction& r : held)
    t.reaction.push_back({Range{r.value[0], r.value[0]},
                          Range{r.value[1], r.value[1]},
                          Range{r.value[2], r.value[2]}});
  return out;
}

// The factor's line comes first whatever the status; the further lines follow only where a factor
// was found.
std::vector<std::string> stability_lines(const Combination& c,
                                         const Stability& s,
                                         const audit::NameMap& names) {
  const audit::CriticalLoad& k = s.critical;
  std::vector<std::string> out;
  std::string first = "Elastic critical load factor, double precision: " +
                      audit::describe(k);
  if (k.status == audit::Buckling::kFound)
    first += ": " + std::string(audit::consequence(k).text);
  out.push_back(first);
  if (k.status != audit::Buckling::kFound) return out;
  // For a factor of 5 this is 1/(1 - 0.2) = 1.25.
  if (audit::consequence(k).kind == audit::Consequence::kAmplify)
    out.push_back("  1/(1 - 1/alpha_cr) = " +
                  audit::factor_text(audit::amplification(k.factor)));
  if (k.within_member > 0)
    out.push_back("  member " + audit::with_name(k.within_member, names.member(k.within_member)) +
                  " buckles between its joints, which stay still");
  if (!k.members.empty()) {
    std::string line = "  buckling most:";
    for (std::size_t i = 0; i < k.members.size(); ++i) {
      const audit::BuckledMember& b = k.members[i];
      // Each share is rounded on its own to a whole percentage, 0.456 to 46, so the printed
      // figures need not add up exactly.
      line += std::string(i ? ";" : "") + " member " +
              audit::with_name(b.member, names.member(b.member)) + " " +
              std::to_string(static_cast<int>(std::lround(100 * b.share))) +
              " % (N " + force_words(b.force) + ")";
    }
    out.push_back(line);
  }
  if (c.patterned())
    out.push_back("  with the units present that do work in its mode: " +
                  choice_text(c, s.units));
  return out;
}

}  // namespace combine
