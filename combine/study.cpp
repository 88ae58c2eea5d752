// The loading of a combination file's cases: each data file checked and
// solved, side by side in worker processes; the frames compared; each
// patterned case cut into units and each unit solved from a private data
// file; every result beside its double-precision counterpart.
#include "combine/study.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "combine/data_file.h"
#include "combine/exact.h"
#include "combine/frames.h"
#include "combine/job_bytes.h"
#include "combine/parallel.h"
#include "combine/private_file.h"
#include "combine/rules.h"
#include "combine/units.h"
#include "frame/analysis.h"
#include "rules/check.h"

namespace combine {

namespace {

Response response_of(const audit::Frame& frame,
                     const std::vector<std::array<double, 3>>& displacement,
                     const std::vector<audit::Six>& printed,
                     const ExactSolver& solver) {
  Response r;
  r.frame = frame;
  r.displacement = displacement;
  r.printed = printed;
  r.reactions = audit::reactions(r.frame, r.printed);
  r.exact = solver.solve(r.frame);
  const std::size_t joints = r.displacement.size(),
                    members = r.printed.size();
  r.displacement_error.assign(joints, {0, 0, 0});
  r.printed_error.assign(members, audit::Six{});
  if (r.exact.solved) {
    for (std::size_t j = 0; j < joints; ++j)
      for (std::size_t d = 0; d < 3; ++d)
        r.displacement_error[j][d] =
            std::fabs(r.displacement[j][d] - r.exact.displacement[j][d]);
    for (std::size_t m = 0; m < members; ++m)
      for (std::size_t k = 0; k < 6; ++k)
        r.printed_error[m][k] =
            std::fabs(r.printed[m][k] - r.exact.printed[m][k]);
  }
  for (std::size_t m = 1; m <= members; ++m) {
    audit::Beam beam = audit::beam(r.frame, static_cast<int>(m));
    r.members.emplace_back(beam.length, r.printed[m - 1], std::move(beam.loads));
  }
  return r;
}

class Loader {
 public:
  Loader(const Plan& plan, const std::string& plan_path, int workers)
      : workers_(workers) {
    out_.study.plan = plan;
    out_.study.plan_path = plan_path;
  }
  Loading load();

 private:
  void add(const std::string& path, RuleId id, Location at,
           std::string message, int code = 0) {
    out_.findings.push_back(
        {path, {&rule(id), code, at, std::move(message)}});
  }
  bool solve_units(const ExactSolver& solver);
  // The near-buckling rule that the checks left: each case's finding, found
  // in worker processes beside the units' runs (or, where the loading stops
  // before them, alone), and put among its case's findings where the check
  // would have put it.
  struct LeftBuckling {
    std::string case_name, path;
    audit::Frame frame;  // as the check read it
    audit::BucklingLeft left;
    std::size_t begin, end;  // the case's check findings in out_.findings
  };
  std::string buckling_job(std::size_t k) const {
    const LeftBuckling& b = left_[k];
    return encode_buckling(
        audit::buckling_finding(b.frame, b.left.reference_printed, b.left.member_ends));
  }
  void place_buckling(std::vector<std::string> results);
  std::vector<LeftBuckling> left_;
  bool placed_ = false;
  Loading finish() {
    if (!placed_) {
      // No units' runs to go beside: threads here, not a round of worker
      // processes forked from this one, which holds every case by now.
      std::vector<std::string> found(left_.size());
      parallel_for(left_.size(), [&](std::size_t k) { found[k] = buckling_job(k); }, workers_);
      place_buckling(std::move(found));
    }
    return std::move(out_);
  }
  void same_files(const std::vector<std::string>& paths, const std::vector<bool>& opened);

  Loading out_;
  int workers_;
};

bool Loader::solve_units(const ExactSolver& solver) {
  // Every unit of every patterned case: its loads, and its data file.
  struct Job {
    Case* c;
    Unit* unit;
    audit::Frame frame;  // the shared frame with the unit's loads
    Loads loads;
    std::string title;
  };
  std::vector<Job> jobs;
  for (Case& c : out_.study.cases)
    for (Unit& unit : c.units) {
      const audit::Frame& all = c.whole.frame;
      Loads loads;
      for (int r : unit.joint_record)
        loads.joint_loads.push_back(
            all.joint_loads[static_cast<std::size_t>(r - 1)]);
      // Every record of the unit's members, in the order the case gives.
      for (const audit::MemberLoad& l : all.member_loads)
        if (std::find(unit.members.begin(), unit.members.end(), l.member) !=
            unit.members.end())
          loads.member_loads.push_back(l);
      Job job{&c, &unit, out_.study.frame, {}, {}};
      job.frame.joint_loads = loads.joint_loads;
      job.frame.member_loads = loads.member_loads;
      job.loads = std::move(loads);
      job.title = "unit " + unit.name + " of case " + c.name;
      jobs.push_back(std::move(job));
    }
  // Each run reads back exactly the values the file holds, so the unit's
  // frame is the one it was written from. The job writes the file itself,
  // side by side with the others: the whole frame's text for each unit is a
  // good part of the work.
  const std::string groups = frame_groups_text(out_.study.frame);
  const auto run = [&](std::size_t k) {
    const std::string path = hold_privately(data_file_text(
        out_.study.frame, groups, jobs[k].loads, jobs[k].title));
    audit::Analysis a;
    if (path.empty()) {
      a.status = 1;
      a.message = "no private file for its data";
    } else {
      a = audit::analyse(path, -1);
    }
    return encode_run(a);
  };
  // The cases' factors left by their checks go first, each a few units'
  // worth, the costliest first; the units fill in around them.
  if (jobs.empty()) return true;
  const std::size_t first = left_.size();
  std::vector<std::string> results = run_jobs(
      first + jobs.size(),
      [&](std::size_t k) { return k < first ? buckling_job(k) : run(k - first); },
      workers_);
  place_buckling(std::vector<std::string>(results.begin(),
                                          results.begin() + static_cast<std::ptrdiff_t>(first)));
  results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(first));
  bool ok = true;
  std::vector<audit::Analysis> runs(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    Job& job = jobs[k];
    audit::Analysis& a = runs[k];
    if (!decode_run(results[k], a)) decode_run(run(k), a);
    if (a.status != 0 || a.displacement.size() != job.frame.joints.size() ||
        a.printed.size() != job.frame.members.size()) {
      add(out_.study.plan_path, RuleId::kUnsolvedUnit, job.unit->where,
          "pframe cannot solve unit " + job.unit->name + " of case " +
              job.c->name + " on its own: " + a.message +
              (a.code != 0 ? " (code " + std::to_string(a.code) + ")" : ""));
      ok = false;
    }
  }
  if (!ok) return false;
  // The double-precision side of each unit touches no state of pframe's:
  // side by side on threads.
  parallel_for(jobs.size(), [&](std::size_t k) {
    jobs[k].unit->response = response_of(jobs[k].frame, runs[k].displacement,
                                         runs[k].printed, solver);
  }, workers_);
  return true;
}

void Loader::place_buckling(std::vector<std::string> results) {
  placed_ = true;
  std::vector<std::optional<Finding>> found(left_.size());
  for (std::size_t k = 0; k < left_.size(); ++k)
    if (!decode_buckling(results[k], found[k])) decode_buckling(buckling_job(k), found[k]);
  // From the last case's findings back, so that each range still stands
  // where it was recorded. The check sorts its findings by place, stably,
  // with this rule's last of all: it goes after every finding at or before
  // its place.
  std::vector<std::size_t> order(left_.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return left_[a].begin > left_[b].begin; });
  for (const std::size_t k : order) {
    if (!found[k]) continue;
    Finding f = std::move(*found[k]);
    f.message = "case " + left_[k].case_name + ": " + f.message;
    const auto begin = out_.findings.begin() + static_cast<std::ptrdiff_t>(left_[k].begin);
    const auto end = out_.findings.begin() + static_cast<std::ptrdiff_t>(left_[k].end);
    const auto at = std::upper_bound(begin, end, f.where, [](const Location& w, const FileFinding& x) {
      if (w.line != x.finding.where.line) return w.line < x.finding.where.line;
      return w.column < x.finding.where.column;
    });
    out_.findings.insert(at, FileFinding{left_[k].path, std::move(f)});
  }
}

void Loader::same_files(const std::vector<std::string>& paths,
                        const std::vector<bool>& opened) {
  const Plan& plan = out_.study.plan;
  // Each case's file: its device and inode where it can be asked, so that
  // one file by two names or links is one; else its path.
  std::vector<audit::FileIdentity> identity(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (opened[k]) identity[k] = audit::identity_of(paths[k]);
  const auto same = [&](std::size_t a, std::size_t b) {
    if (paths[a] == paths[b]) return true;
    return identity[a].known && identity[b].known &&
           identity[a].device == identity[b].device && identity[a].inode == identity[b].inode;
  };
  // The combinations that take each case, in the order of the file.
  std::vector<std::vector<std::size_t>> taken_by(paths.size());
  for (std::size_t c = 0; c < plan.combinations.size(); ++c)
    for (const Term& t : plan.combinations[c].terms)
      taken_by[static_cast<std::size_t>(t.case_index)].push_back(c);
  for (std::size_t k = 1; k < paths.size(); ++k) {
    if (!opened[k]) continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (!opened[j] || !same(j, k)) continue;
      // The first combination that takes both.
      const std::vector<std::size_t>& mine = taken_by[k];
      const std::vector<std::size_t>& theirs = taken_by[j];
      const auto both = std::find_if(mine.begin(), mine.end(), [&](std::size_t c) {
        return std::find(theirs.begin(), theirs.end(), c) != theirs.end();
      });
      if (both == mine.end()) continue;
      const CaseLine& first = plan.cases[j];
      const CaseLine& second = plan.cases[k];
      add(out_.study.plan_path, RuleId::kSameDataFile, second.file_at,
          "case " + second.name + " reads the data file of case " + first.name + " (line " +
              std::to_string(first.where.line) + "), and combination " +
              plan.combinations[*both].name + " takes both: the file's loads count twice in it");
      break;
    }
  }
}

Loading Loader::load() {
  Study& study = out_.study;
  const Plan& plan = study.plan;
  std::vector<std::string> paths;
  for (const CaseLine& line : plan.cases)
    paths.push_back(case_path(study.plan_path, line.file));
  // Where units are to be run, each check leaves its critical load factor
  // (the most of its work on a large frame) to be found beside their runs,
  // so that no check waits on the longest one's factor. Without units the
  // factors stay with their checks: a second round of processes for them
  // alone would cost more than it spreads.
  audit::CheckOptions leave;
  for (const CaseLine& line : plan.cases) leave.leave_buckling = leave.leave_buckling || line.pattern;
  const auto check = [&](std::size_t k) {
    return encode_check(audit::check_file(paths[k], leave));
  };
  const std::vector<std::string> checked =
      run_jobs(paths.size(), check, workers_);

  std::vector<audit::FileCheck> results(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (!decode_check(checked[k], results[k])) {
      results[k] = audit::FileCheck{};
      decode_check(check(k), results[k]);
    }
  std::vector<audit::Analysis> analyses;
  std::vector<bool> opened;
  bool ok = true;
  for (std::size_t k = 0; k < plan.cases.size(); ++k) {
    const CaseLine& line = plan.cases[k];
    Case c;
    c.name = line.name;
    c.path = paths[k];
    c.pattern = line.pattern;
    audit::FileCheck& result = results[k];
    if (result.opened && result.analysis.changed) {
      // Its readings may be of two files: nothing of it is used.
      add(study.plan_path, RuleId::kCannotOpen, line.file_at,
          "case " + c.name + ": " + audit::kChangedWhileRead);
      ok = false;
    } else if (!result.opened) {
      const Finding& f = result.findings.front();
      add(study.plan_path, RuleId::kCannotOpen, line.file_at,
          "case " + c.name + ": " + f.message, f.code);
      ok = false;
    } else {
      bool errors = false;
      if (result.buckling.pending)
        left_.push_back({c.name, c.path, result.analysis.frame, std::move(result.buckling),
                         out_.findings.size(), out_.findings.size() + result.findings.size()});
      for (Finding f : result.findings) {
        f.message = "case " + c.name + ": " + f.message;
        errors = errors || f.rule->severity == audit::Severity::kError;
        out_.findings.push_back({c.path, std::move(f)});
      }
      if (!errors && result.analysis.status != 0) {
        out_.findings.push_back(
            {c.path,
             {&audit::rule(audit::RuleId::kRunFault), result.analysis.code, {},
              "case " + c.name + ": pframe cannot solve it: " +
                  result.analysis.message}});
        errors = true;
      }
      ok = ok && !errors;
    }
    analyses.push_back(std::move(result.analysis));
    study.cases.push_back(std::move(c));
    opened.push_back(result.opened && !result.analysis.changed);
  }
  same_files(paths, opened);
  // The costliest factors first: a case with more member loads has more
  // pieces to its members.
  std::stable_sort(left_.begin(), left_.end(), [](const LeftBuckling& a, const LeftBuckling& b) {
    return a.frame.member_loads.size() > b.frame.member_loads.size();
  });
  if (!ok) return finish();

  // One frame: each case against the first, at the first value that
  // differs.
  const audit::Frame& first = analyses.front().frame;
  for (std::size_t k = 1; k < study.cases.size(); ++k) {
    std::optional<FileFinding> d = frame_difference(
        study.cases.front(), first, study.cases[k], analyses[k].frame);
    if (!d) continue;
    out_.findings.push_back(std::move(*d));
    ok = false;
  }
  if (!ok) return finish();

  study.frame = first;
  study.frame.joint_loads.clear();
  study.frame.member_loads.clear();
  const ExactSolver solver(study.frame);
  // The double-precision side of each case touches no state of pframe's:
  // side by side on threads, as the units' below.
  parallel_for(study.cases.size(), [&](std::size_t k) {
    study.cases[k].whole = response_of(analyses[k].frame, analyses[k].displacement,
                                       analyses[k].printed, solver);
  }, workers_);
  for (std::size_t k = 0; k < study.cases.size(); ++k) {
    Case& c = study.cases[k];
    if (c.pattern && !make_units(c, plan.cases[k], c.whole.frame, study.plan_path,
                                out_.findings)) ok = false;
  }
  if (!ok || !solve_units(solver)) return finish();

  // Every place where some case's loads act, for every member.
  for (std::size_t m = 0; m < study.frame.members.size(); ++m) {
    const double length = study.cases.front().whole.members[m].length();
    std::vector<double> breaks{0, length};
    for (const Case& c : study.cases)
      add_breaks(length, c.whole.members[m].loads(), breaks);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    study.breaks.push_back(std::move(breaks));
  }
  out_.ok = true;
  return finish();
}

}  // namespace

std::string case_path(const std::string& plan_path, const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  const std::size_t slash = plan_path.rfind('/');
  if (slash == std::string::npos) return file;
  return plan_path.substr(0, slash + 1) + file;
}

Loading load_study(const Plan& plan, const std::string& plan_path,
                   int workers) {
  return Loader(plan, plan_path, workers).load();
}

}  // namespace combine
