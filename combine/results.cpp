// The results of a run worked out once: the combinations resolved and
// their tables, the trust of each, the envelopes, and the loads of each
// data file that --data may write; the report's forms only lay them out.
#include "combine/results.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <bit>
#include <cstdint>
#include <cctype>
#include <map>

#include "combine/data_file.h"
#include "combine/parallel.h"
#include "combine/rules.h"

namespace combine {

namespace {

// The factored loads of a combination without a patterned case as REALs:
// the joint loads at one joint added into one record (their sum is the
// combination's load there), the member-load records of one member put
// together in the order of the terms, so that PI counts the loaded members.
bool factored_loads(const Combination& c, const Study& study, Loads& out,
                    std::string& why) {
  std::vector<audit::JointLoad> joint_loads;
  std::vector<audit::MemberLoad> member_loads;
  for (const FixedTerm& t : c.fixed)
    add_factored(t.response->frame, t.factor, joint_loads, member_loads);
  std::map<int, audit::JointLoad> at;
  for (const audit::JointLoad& l : joint_loads) {
    audit::JointLoad& sum = at.try_emplace(l.joint, audit::JointLoad{l.joint, 0, 0, 0})
                                .first->second;
    sum.fx += l.fx, sum.fy += l.fy, sum.m += l.m;
  }
  const auto real = [&](double& value) {
    float r = 0;
    if (!to_real(value, r)) {
      why = "a factored load beyond the REAL range";
      return false;
    }
    value = r;
    return true;
  };
  for (auto& [joint, l] : at) {
    if (!real(l.fx) || !real(l.fy) || !real(l.m)) return false;
    out.joint_loads.push_back(l);
  }
  std::stable_sort(member_loads.begin(), member_loads.end(),
                   [](const audit::MemberLoad& a, const audit::MemberLoad& b) {
                     return a.member < b.member;
                   });
  for (audit::MemberLoad l : member_loads) {
    if (!real(l.a) || !real(l.q) || !real(l.t1) || !real(l.t2) || !real(l.t0))
      return false;
    for (double& d : l.imposed)
      if (!real(d)) return false;
    out.member_loads.push_back(l);
  }
  const std::string beyond = beyond_store(study.frame, out);
  if (!beyond.empty()) {
    why = "its factored loads do not fit pframe's store: " + beyond;
    return false;
  }
  return true;
}

// The values of a combination's tables that their fields cannot hold:
// each shown table (the largest, and for a patterned combination the
// smallest too), every displacement, end force and held reaction.
void count_unprintable(const Combination& c, const Study& study,
                       const Tables& t, Trust& trust) {
  const auto count = [&](double value, bool displacement) {
    const std::string text =
        displacement ? displacement_field(value) : force_field(value);
    if (text.find('*') == std::string::npos) return;
    ++trust.unprintable;
    float real = 0;
    if (!to_real(value, real)) ++trust.beyond_real;
  };
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (const bool largest : {true, false}) {
    if (!largest && !c.patterned()) break;
    const auto pick = [&](const Range& r) {
      return largest ? r.largest : r.smallest;
    };
    for (const auto& joint : t.displacement)
      for (const Range& r : joint) count(pick(r), true);
    for (const auto& member : t.printed)
      for (const Range& r : member) count(pick(r), false);
    for (std::size_t h = 0; h < held.size() && h < t.reaction.size(); ++h)
      for (std::size_t d = 0; d < 3; ++d)
        if (held[h].held[d]) count(pick(t.reaction[h][d]), false);
  }
}

// For each combination, the first of those with the same terms: the same
// factors (to the bit) of the same cases and patterned cases, in the same
// order.
std::vector<std::size_t> first_of_same_terms(const std::vector<Combination>& all) {
  const auto same = [](const Combination& a, const Combination& b) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    if (a.fixed.size() != b.fixed.size() || a.patterns.size() != b.patterns.size())
      return false;
    for (std::size_t t = 0; t < a.fixed.size(); ++t)
      if (bits(a.fixed[t].factor) != bits(b.fixed[t].factor) ||
          a.fixed[t].response != b.fixed[t].response)
        return false;
    for (std::size_t t = 0; t < a.patterns.size(); ++t)
      if (bits(a.patterns[t].factor) != bits(b.patterns[t].factor) ||
          a.patterns[t].patterned != b.patterns[t].patterned)
        return false;
    return true;
  };
  std::vector<std::size_t> first(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    first[k] = k;
    for (std::size_t j = 0; j < k; ++j)
      if (first[j] == j && same(all[j], all[k])) {
        first[k] = j;
        break;
      }
  }
  return first;
}

// What a combination's factor costs, roughly: the responses summed into its
// axial forces, each patterned case's units more than once.
std::size_t stability_cost(const Combination& c) {
  std::size_t cost = c.fixed.size();
  for (const PatternTerm& p : c.patterns) cost += 4 * (1 + p.patterned->units.size());
  return cost;
}

}  // namespace

bool data_file_name(const std::string& combination, std::string& file,
                    std::string& why) {
  file = combination + ".DAT";
  // Names that pframe takes for a device whatever their extension.
  std::string upper;
  for (char c : combination)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "USER", "LINE", "LPT1", "PRN"})
    if (upper == device) {
      why = "pframe takes " + file + " for a device, not a file";
      return false;
    }
  // pframe keeps 12 characters of a typed name, but takes a longer one
  // from its command line, whose words joined stay within 80 characters:
  // `pframe NAME.DAT NAME.OUT` leaves 39 to each name.
  if (file.size() > kLongestDataFile) {
    why = "its file name " + file + " has " + std::to_string(file.size()) +
          " characters, and pframe's command line holds " + file + " and its " +
          "result file in 80 characters only when each has at most " +
          std::to_string(kLongestDataFile);
    return false;
  }
  return true;
}

Results compute(const Study& study, int threads, bool data_texts,
                audit::NameMap names, const Beside* beside) {
  Results out;
  out.study = &study;
  out.names = std::move(names);
  out.combinations = resolve(study);
  out.tables.resize(out.combinations.size());
  out.trust.resize(out.combinations.size());
  out.stability.resize(out.combinations.size());
  const CaseForces forces = case_forces(study, threads);
  // A combination of the same terms as an earlier one (a load set named
  // twice) has its stability, which its name does not enter: found once.
  const std::vector<std::size_t> first = first_of_same_terms(out.combinations);
  // A patterned combination's factor sums every unit and may take a few
  // rounds: the costliest are started first, and the envelopes' members
  // (which need no factor) fill in beside them, so that no thread is left
  // with one of them at the end while the others wait.
  std::vector<std::size_t> order(out.combinations.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return stability_cost(out.combinations[a]) > stability_cost(out.combinations[b]);
  });
  std::vector<int> every;
  for (std::size_t k = 0; k < out.combinations.size(); ++k)
    every.push_back(static_cast<int>(k));
  std::vector<EnvelopeWork> envelopes;
  if (study.plan.envelopes.empty()) {
    envelopes.emplace_back(kEveryCombination, every, out.combinations, study);
  } else {
    for (const EnvelopeLine& e : study.plan.envelopes)
      if (!e.combinations.empty())
        envelopes.emplace_back(e.name, e.combinations, out.combinations, study);
  }
  // Every task: each combination, then each member of each envelope.
  std::vector<std::pair<std::size_t, std::size_t>> members;
  for (std::size_t e = 0; e < envelopes.size(); ++e)
    for (std::size_t m = 0; m < envelopes[e].members(); ++m) members.emplace_back(e, m);
  // The pieces beside the factors: a task for each thread after every
  // member's, each waiting for the members (all taken before it, so all
  // under way) and then sharing the pieces out. A member that fails lets
  // them go at once, and the failure ends the run.
  const std::size_t helpers =
      beside != nullptr ? static_cast<std::size_t>(std::max(threads, 1)) : 0;
  std::mutex finishing;
  std::condition_variable finished;
  std::size_t members_done = 0;
  bool member_failed = false, envelopes_finished = false;
  std::size_t pieces = 0;
  std::atomic<std::size_t> next_piece{0};
  const std::size_t tasks = order.size() + members.size();
  parallel_for(tasks + helpers, [&](std::size_t at) {
    if (at >= tasks) {
      std::unique_lock<std::mutex> hold(finishing);
      finished.wait(hold, [&] { return member_failed || members_done == members.size(); });
      if (member_failed) return;
      if (!envelopes_finished) {
        for (EnvelopeWork& e : envelopes) out.envelopes.push_back(e.finish());
        envelopes_finished = true;
        pieces = beside->start(out);
      }
      hold.unlock();
      for (std::size_t k; (k = next_piece++) < pieces;) beside->piece(out, k);
      return;
    }
    if (at >= order.size()) {
      const auto [e, m] = members[at - order.size()];
      bool ok = false;
      struct Done {
        std::mutex& finishing;
        std::condition_variable& finished;
        std::size_t& members_done;
        bool& member_failed;
        const bool& ok;
        ~Done() {
          {
            const std::lock_guard<std::mutex> hold(finishing);
            ++members_done;
            if (!ok) member_failed = true;
          }
          finished.notify_all();
        }
      } done{finishing, finished, members_done, member_failed, ok};
      envelopes[e].member(m);
      ok = true;
      return;
    }
    const std::size_t k = order[at];
    out.tables[k] = tables_of(out.combinations[k], study);
    out.trust[k] = trust_of(out.combinations[k], study, out.tables[k]);
    if (first[k] == k) out.stability[k] = stability_of(out.combinations[k], study, forces);
    count_unprintable(out.combinations[k], study, out.tables[k], out.trust[k]);
  }, threads);
  for (std::size_t k = 0; k < first.size(); ++k)
    if (first[k] != k) out.stability[k] = out.stability[first[k]];
  if (!envelopes_finished)
    for (EnvelopeWork& e : envelopes) out.envelopes.push_back(e.finish());
  // Groups 2 to 5 are the frame's, the same in every data file: laid out
  // once, for the first combination that has a file.
  std::string groups;
  bool have_groups = false;
  for (std::size_t k = 0; k < out.combinations.size(); ++k) {
    const Combination& c = out.combinations[k];
    DataExport x;
    x.combination = static_cast<int>(k);
    std::string why;
    if (!data_file_name(c.name, x.file, why)) {
      x.why = why;
    } else if (c.patterned()) {
      x.why = "it has a patterned case (" + c.patterns.front().patterned->name +
              "): its values are extremes over the units, not one set of loads";
    } else {
      Loads loads;
      if (!factored_loads(c, study, loads, why)) {
        x.why = why;
      } else {
        x.written = true;
        if (data_texts) {
          if (!have_groups) {
            groups = frame_groups_text(study.frame);
            have_groups = true;
          }
          x.text = data_file_text(
              study.frame, groups, loads,
              "written by pframe-combine: combination " + c.name + " = " +
                  terms_text(study.plan, *c.line));
        }
      }
    }
    out.exports.push_back(std::move(x));
  }
  return out;
}

void add_second_order(Results& results, int threads) {
  results.second_order.resize(results.combinations.size());
  parallel_for(results.combinations.size(), [&](std::size_t k) {
    results.second_order[k] =
        second_order_of(results.combinations[k], *results.study);
  }, threads);
  // A case for each combination answered: its loads, its second-order
  // displacements and end forces, the reactions and forces along its
  // members from them.
  const Study& first = *results.study;
  auto study = std::make_shared<Study>();
  study->plan = first.plan;
  study->plan_path = first.plan_path;
  study->frame = first.frame;
  study->breaks = first.breaks;
  std::vector<int> answered;  // into results.combinations
  for (std::size_t k = 0; k < results.combinations.size(); ++k) {
    const SecondOrderAnswer& a = results.second_order[k];
    if (!a.why.empty()) continue;
    Case c;
    c.name = results.combinations[k].name;
    Response& r = c.whole;
    r.frame = a.loaded;
    r.displacement = a.result.solution.displacement;
    r.printed = a.result.solution.printed;
    r.reactions = audit::reactions(r.frame, r.printed);
    r.exact = a.result.solution;
    r.displacement_error.assign(r.displacement.size(), {0, 0, 0});
    r.printed_error.assign(r.printed.size(), audit::Six{});
    for (int m = 1; m <= static_cast<int>(r.printed.size()); ++m) {
      audit::Beam beam = audit::beam(r.frame, m);
      const double L = beam.length;
      r.members.emplace_back(L, r.printed[static_cast<std::size_t>(m - 1)],
                             std::move(beam.loads));
      // N (v(x) - v(0)), v the cubic through the member's end motions and
      // N its mean axial force: M of the part from end i about a section
      // of the deflected member.
      const audit::Member& mem = r.frame.member(m);
      const auto& di = r.displacement.at(static_cast<std::size_t>(mem.i - 1));
      const auto& dj = r.displacement.at(static_cast<std::size_t>(mem.j - 1));
      const audit::Six d = audit::to_local(
          audit::axis(r.frame, m), {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
      double n = 0, along = 0;
      for (const audit::AxialPiece& p :
           a.result.forces.at(static_cast<std::size_t>(m - 1)))
        n += p.n * p.length, along += p.length;
      n = along > 0 ? n / along : 0;
      const double t1 = d[2], t2 = d[5], rise = d[4] - d[1];
      Poly bow;
      bow.c[1] = n * t1;
      bow.c[2] = n * (-2 * t1 / L + 3 * rise / (L * L) - t2 / L);
      bow.c[3] = n * (t1 / (L * L) - 2 * rise / (L * L * L) + t2 / (L * L));
      r.members.back().add_to_moment(bow);
    }
    study->cases.push_back(std::move(c));
    answered.push_back(static_cast<int>(k));
  }
  if (answered.empty()) return;
  auto second = std::make_shared<Results>();
  second->study = study.get();
  second->names = results.names;
  second->units = results.units;
  for (std::size_t i = 0; i < answered.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(answered[i]);
    Combination c;
    c.name = results.combinations[k].name;
    c.line = results.combinations[k].line;
    c.fixed.push_back({1.0, &study->cases[i].whole});
    second->combinations.push_back(std::move(c));
    second->tables.push_back(results.second_order[k].tables);
    second->trust.push_back(Trust{});
    second->stability.push_back(results.stability[k]);
  }
  for (const Envelope& e : results.envelopes) {
    std::vector<int> chosen;
    for (int c : e.combinations)
      for (std::size_t i = 0; i < answered.size(); ++i)
        if (answered[i] == c) chosen.push_back(static_cast<int>(i));
    if (chosen.empty()) continue;
    second->envelopes.push_back(envelope_of(e.name + " second order", chosen,
                                            second->combinations, *study,
                                            threads));
  }
  results.second_study = study;
  results.second = second;
}

std::vector<FileFinding> result_findings(const Results& results) {
  std::vector<FileFinding> out;
  for (std::size_t k = 0; k < results.combinations.size(); ++k) {
    const std::string near = audit::stability_warning(results.stability[k].critical);
    if (!near.empty())
      out.push_back({results.study->plan_path,
                     {&rule(RuleId::kNearBuckling), 0,
                      results.combinations[k].line->where,
                      "combination " + results.combinations[k].name + ": " +
                          near}});
  }
  for (std::size_t k = 0; k < results.combinations.size(); ++k) {
    const Trust& t = results.trust[k];
    if (t.unprintable > 0) {
      const Combination& c = results.combinations[k];
      const bool one = t.unprintable == 1;
      std::string beyond;
      if (t.beyond_real == t.unprintable)
        beyond = "; beyond the REAL range, null in JSON and CSV";
      else if (t.beyond_real > 0)
        beyond = "; " + std::to_string(t.beyond_real) +
                 " beyond the REAL range, null in JSON and CSV";
      out.push_back(
          {results.study->plan_path,
           {&rule(RuleId::kUnprintable), 0, c.line->where,
            "combination " + c.name + ": " +
                (one ? std::string("1 value is")
                     : std::to_string(t.unprintable) + " values are") +
                " too large for " + (one ? "its field" : "their fields") +
                " in the tables (shown as asterisks" + beyond +
                "): they keep no digit to trust"}});
    }
    if (!t.known || t.digits >= 3) continue;
    const Combination& c = results.combinations[k];
    out.push_back(
        {results.study->plan_path,
         {&rule(RuleId::kFewDigits), 0, c.line->where,
          "combination " + c.name + " keeps " +
              (t.digits == 0   ? std::string("no significant digit")
               : t.digits == 1 ? std::string("only 1 significant digit")
                               : "only " + std::to_string(t.digits) +
                                     " significant digits") +
              " to trust: its cases' errors in single precision, times their "
              "factors, are large against its own values (cases that cancel "
              "lose digits)"}});
  }
  return out;
}

}  // namespace combine
