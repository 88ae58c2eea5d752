#include "combine/study.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "frame/analysis.h"
#include "rules/check.h"
#include "rules/input_checks.h"
#include "combine/data_file.h"
#include "combine/exact.h"
#include "combine/parallel.h"
#include "combine/rules.h"
#include "recio/recio.h"

namespace combine {

namespace {

using audit::quoted;

// ---------------------------------------------------------------------------
// One frame in every case.

// Where each value of groups 1 to 5 stands in a data file, and its text:
// the reader's own places, from a watched reading of the file.
struct ItemPlace {
  Location where;
  std::string text;
};
class GroupWatch final : public recio::ReadObserver {
 public:
  std::vector<std::vector<ItemPlace>> statements;  // groups 1 to 5
  void item(const recio::ReadItem& it) override {
    if (it.statement < 1 || it.statement > 5) return;
    if (statements.size() < static_cast<std::size_t>(it.statement))
      statements.resize(static_cast<std::size_t>(it.statement));
    auto& items = statements[static_cast<std::size_t>(it.statement - 1)];
    if (items.size() < static_cast<std::size_t>(it.index))
      items.resize(static_cast<std::size_t>(it.index));
    items[static_cast<std::size_t>(it.index - 1)] = {{it.record, it.column},
                                                     std::string(it.text)};
  }
  void skipped(const recio::ReadSkip&) override {}
  void failed(const recio::ReadItem&, int) override {}
};

ItemPlace place_of(const std::string& path, int statement, int index) {
  GroupWatch watch;
  audit::analyse(path, -1, &watch);
  if (watch.statements.size() >= static_cast<std::size_t>(statement)) {
    const auto& items = watch.statements[static_cast<std::size_t>(statement - 1)];
    if (items.size() >= static_cast<std::size_t>(index))
      return items[static_cast<std::size_t>(index - 1)];
  }
  return {};
}

// The first value, in the order the file gives them, in which two frames
// differ: its group (1 to 5), its item within the group (1-based), and what
// it is.
struct Difference {
  int group = 0, item = 0;
  std::string what;
};

std::optional<Difference> first_difference(const audit::Frame& a,
                                           const audit::Frame& b) {
  const std::size_t members = a.members.size(), joints = a.joints.size();
  if (members != b.members.size()) return Difference{1, 1, "MI"};
  if (joints != b.joints.size()) return Difference{1, 2, "MJ"};
  const char* const direction[3] = {"x", "y", "rotation"};
  for (std::size_t j = 0; j < joints; ++j)
    for (std::size_t d = 0; d < 3; ++d)
      if (a.joints[j].code[d] != b.joints[j].code[d])
        return Difference{2, static_cast<int>(3 * j + d + 1),
                          std::string("the restraint code in ") +
                              direction[d] + " of joint " +
                              std::to_string(j + 1)};
  for (std::size_t m = 0; m < members; ++m) {
    if (a.members[m].i != b.members[m].i)
      return Difference{3, static_cast<int>(2 * m + 1),
                        "end i of member " + std::to_string(m + 1)};
    if (a.members[m].j != b.members[m].j)
      return Difference{3, static_cast<int>(2 * m + 2),
                        "end j of member " + std::to_string(m + 1)};
  }
  // REALs as read: 3 and 3.0 are one value.
  for (std::size_t j = 0; j < joints; ++j) {
    if (a.joints[j].x != b.joints[j].x)
      return Difference{4, static_cast<int>(2 * j + 1),
                        "X of joint " + std::to_string(j + 1)};
    if (a.joints[j].y != b.joints[j].y)
      return Difference{4, static_cast<int>(2 * j + 2),
                        "Y of joint " + std::to_string(j + 1)};
  }
  for (std::size_t m = 0; m < members; ++m) {
    if (a.members[m].ea != b.members[m].ea)
      return Difference{5, static_cast<int>(2 * m + 1),
                        "EA of member " + std::to_string(m + 1)};
    if (a.members[m].ei != b.members[m].ei)
      return Difference{5, static_cast<int>(2 * m + 2),
                        "EI of member " + std::to_string(m + 1)};
  }
  return std::nullopt;
}

std::string place_text(const std::string& path, Location at) {
  return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// ---------------------------------------------------------------------------
// Private data files: in memory where the system has them, else an unlinked
// file of the temporary folder, never in the user's folders.

class PrivateFile {
 public:
  PrivateFile() {
    fd_ = ::memfd_create("pframe-combine-unit", MFD_CLOEXEC);
    if (fd_ < 0) {
      const char* folder = std::getenv("TMPDIR");
      std::string name = std::string(folder && *folder ? folder : "/tmp") +
                         "/pframe-combine-XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.c_str());
    }
  }
  ~PrivateFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // The file's name for pframe's reader, holding `text`; empty where it
  // cannot be had.
  std::string hold(const std::string& text) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return "";
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                                 static_cast<off_t>(done));
      if (n <= 0) return "";
      done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd_);
  }

 private:
  int fd_ = -1;
};

// The private file of this process: a worker that a fork made has its own,
// never the one it inherited.
PrivateFile& private_file() {
  static std::optional<PrivateFile> file;
  static pid_t owner = -1;
  if (owner != ::getpid()) {
    file.emplace();
    owner = ::getpid();
  }
  return *file;
}

// ---------------------------------------------------------------------------
// The jobs, and their results as bytes.

template <typename T>
void put_all(Wire& w, const std::vector<T>& values) {
  w.put(values.size());
  for (const T& v : values) w.put(v);
}

template <typename T>
bool get_all(Unwire& u, std::vector<T>& values) {
  const std::size_t n = u.get<std::size_t>();
  // No more values than bytes left: a count cut short is no allocation.
  if (!u.ok() || n > (std::size_t{1} << 24)) return false;
  values.clear();
  for (std::size_t k = 0; k < n && u.ok(); ++k) values.push_back(u.get<T>());
  return u.ok();
}

void put_frame(Wire& w, const audit::Frame& f) {
  put_all(w, f.joints);
  put_all(w, f.members);
  put_all(w, f.joint_loads);
  put_all(w, f.member_loads);
}

bool get_frame(Unwire& u, audit::Frame& f) {
  return get_all(u, f.joints) && get_all(u, f.members) &&
         get_all(u, f.joint_loads) && get_all(u, f.member_loads);
}

// A case's check: what the loading needs of audit::check_file.
std::string encode_check(const audit::FileCheck& c) {
  Wire w;
  w.put(c.opened);
  w.put(c.findings.size());
  for (const Finding& f : c.findings) {
    w.put_text(f.rule->name);
    w.put(f.code);
    w.put(f.where);
    w.put_text(f.message);
  }
  const audit::Analysis& a = c.analysis;
  w.put(a.status);
  w.put(a.complete);
  w.put(a.code);
  w.put_text(a.message);
  put_frame(w, a.frame);
  put_all(w, a.displacement);
  put_all(w, a.printed);
  return w.bytes;
}

bool decode_check(const std::string& bytes, audit::FileCheck& c) {
  Unwire u(bytes);
  c.opened = u.get<bool>();
  const std::size_t findings = u.get<std::size_t>();
  if (!u.ok() || findings > bytes.size()) return false;
  for (std::size_t k = 0; k < findings; ++k) {
    const std::string name = u.get_text();
    const audit::Rule* rule = nullptr;
    for (const audit::Rule& r : audit::rules())
      if (r.name == name) rule = &r;
    if (rule == nullptr) return false;
    Finding f;
    f.rule = rule;
    f.code = u.get<int>();
    f.where = u.get<Location>();
    f.message = u.get_text();
    c.findings.push_back(std::move(f));
  }
  audit::Analysis& a = c.analysis;
  a.status = u.get<int>();
  a.complete = u.get<bool>();
  a.code = u.get<int>();
  a.message = u.get_text();
  return get_frame(u, a.frame) && get_all(u, a.displacement) &&
         get_all(u, a.printed) && u.whole();
}

// A unit's run: its status, the report's code and text, its tables.
std::string encode_run(const audit::Analysis& a) {
  Wire w;
  w.put(a.status);
  w.put(a.code);
  w.put_text(a.message);
  put_all(w, a.displacement);
  put_all(w, a.printed);
  return w.bytes;
}

bool decode_run(const std::string& bytes, audit::Analysis& a) {
  Unwire u(bytes);
  a.status = u.get<int>();
  a.code = u.get<int>();
  a.message = u.get_text();
  return get_all(u, a.displacement) && get_all(u, a.printed) && u.whole();
}

// ---------------------------------------------------------------------------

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
  void add(const std::string& path, const char* rule_name, Location at,
           std::string message, int code = 0) {
    out_.findings.push_back(
        {path, {&rule(rule_name), code, at, std::move(message)}});
  }
  bool make_units(Case& c, const CaseLine& line, const audit::Frame& frame);
  bool solve_units(const ExactSolver& solver);

  Loading out_;
  int workers_;
};

bool Loader::make_units(Case& c, const CaseLine& line,
                        const audit::Frame& frame) {
  const std::string& plan_path = out_.study.plan_path;
  const int members = static_cast<int>(frame.members.size());
  std::vector<bool> loaded(static_cast<std::size_t>(members) + 1, false);
  for (const audit::MemberLoad& l : frame.member_loads)
    loaded[static_cast<std::size_t>(l.member)] = true;
  std::vector<bool> taken(static_cast<std::size_t>(members) + 1, false);
  bool ok = true;
  for (const UnitLine& u : line.units) {
    Unit unit;
    unit.name = u.name;
    unit.where = u.where;
    for (std::size_t k = 0; k < u.members.size(); ++k) {
      const int m = u.members[k];
      if (m > members) {
        add(plan_path, "unit", u.member_places[k],
            "unit " + u.name + " of case " + c.name + " names member " +
                std::to_string(m) + ", and the frame has " +
                std::to_string(members) +
                (members == 1 ? " member" : " members"));
        ok = false;
        continue;
      }
      taken[static_cast<std::size_t>(m)] = true;
      if (!loaded[static_cast<std::size_t>(m)]) {
        add(plan_path, "unloaded-unit", u.member_places[k],
            "member " + std::to_string(m) + " of unit " + u.name +
                " carries no member load in case " + c.name);
        continue;
      }
      unit.members.push_back(m);
    }
    if (!unit.members.empty()) c.units.push_back(std::move(unit));
  }
  for (int m = 1; m <= members; ++m) {
    if (!loaded[static_cast<std::size_t>(m)] || taken[static_cast<std::size_t>(m)])
      continue;
    Unit unit;
    unit.name = "m" + std::to_string(m);
    unit.where = line.where;
    unit.members = {m};
    unit.made = 'm';
    unit.number = m;
    c.units.push_back(std::move(unit));
  }
  // Joint loads by joint, a joint's records in the order the file gives.
  std::map<int, std::vector<int>> at_joint;
  for (std::size_t r = 0; r < frame.joint_loads.size(); ++r)
    at_joint[frame.joint_loads[r].joint].push_back(static_cast<int>(r + 1));
  for (const auto& [joint, records] : at_joint)
    for (std::size_t k = 0; k < records.size(); ++k) {
      Unit unit;
      unit.name = "j" + std::to_string(joint);
      if (records.size() > 1) {
        unit.name += "#" + std::to_string(k + 1);
      } else {
        unit.made = 'j';
        unit.number = joint;
      }
      unit.where = line.where;
      unit.joint_record = {records[k]};
      c.units.push_back(std::move(unit));
    }
  if (c.units.empty() && ok)
    add(plan_path, "unloaded-unit", line.where,
        "case " + c.name + " is marked pattern but carries no load");
  return ok;
}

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
    const std::string path = private_file().hold(data_file_text(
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
  const std::vector<std::string> results =
      run_jobs(jobs.size(), run, workers_);
  bool ok = true;
  std::vector<audit::Analysis> runs(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    Job& job = jobs[k];
    audit::Analysis& a = runs[k];
    if (!decode_run(results[k], a)) decode_run(run(k), a);
    if (a.status != 0 || a.displacement.size() != job.frame.joints.size() ||
        a.printed.size() != job.frame.members.size()) {
      add(out_.study.plan_path, "unsolved-unit", job.unit->where,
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

Loading Loader::load() {
  Study& study = out_.study;
  const Plan& plan = study.plan;
  std::vector<std::string> paths;
  for (const CaseLine& line : plan.cases)
    paths.push_back(case_path(study.plan_path, line.file));
  const auto check = [&](std::size_t k) {
    return encode_check(audit::check_file(paths[k]));
  };
  const std::vector<std::string> checked =
      run_jobs(paths.size(), check, workers_);

  std::vector<audit::Analysis> analyses;
  bool ok = true;
  for (std::size_t k = 0; k < plan.cases.size(); ++k) {
    const CaseLine& line = plan.cases[k];
    Case c;
    c.name = line.name;
    c.path = paths[k];
    c.pattern = line.pattern;
    audit::FileCheck result;
    if (!decode_check(checked[k], result)) {
      result = audit::FileCheck{};
      decode_check(check(k), result);
    }
    if (!result.opened) {
      const Finding& f = result.findings.front();
      add(study.plan_path, "cannot-open", line.file_at,
          "case " + c.name + ": " + f.message, f.code);
      ok = false;
    } else {
      bool errors = false;
      for (Finding f : result.findings) {
        f.message = "case " + c.name + ": " + f.message;
        errors = errors || f.rule->severity == audit::Severity::kError;
        out_.findings.push_back({c.path, std::move(f)});
      }
      if (!errors && result.analysis.status != 0) {
        out_.findings.push_back(
            {c.path,
             {&audit::rule("run-fault"), result.analysis.code, {},
              "case " + c.name + ": pframe cannot solve it: " +
                  result.analysis.message}});
        errors = true;
      }
      ok = ok && !errors;
    }
    analyses.push_back(std::move(result.analysis));
    study.cases.push_back(std::move(c));
  }
  if (!ok) return std::move(out_);

  // One frame: each case against the first, at the first value that
  // differs.
  const audit::Frame& first = analyses.front().frame;
  for (std::size_t k = 1; k < study.cases.size(); ++k) {
    const auto d = first_difference(first, analyses[k].frame);
    if (!d) continue;
    const Case& a = study.cases.front();
    const Case& b = study.cases[k];
    const ItemPlace here = place_of(b.path, d->group, d->item);
    const ItemPlace there = place_of(a.path, d->group, d->item);
    add(b.path, "frame-differs", here.where,
        "case " + b.name + " holds another frame than case " + a.name + ": " +
            d->what + " is " + quoted(here.text) + " here and " +
            quoted(there.text) + " in " + place_text(a.path, there.where) +
            " (MI, MJ and groups 2 to 5 must be the same in every case)");
    ok = false;
  }
  if (!ok) return std::move(out_);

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
    if (c.pattern && !make_units(c, plan.cases[k], c.whole.frame)) ok = false;
  }
  if (!ok || !solve_units(solver)) return std::move(out_);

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
  return std::move(out_);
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

void append_unit_list(const Case& c, const std::vector<int>& units,
                      std::string& out) {
  bool first_name = true;
  for (std::size_t k = 0; k < units.size();) {
    const Unit& first = c.units[static_cast<std::size_t>(units[k])];
    std::size_t end = k + 1;
    // A run of the units made for consecutive members, or joints.
    if (first.made != 0) {
      while (end < units.size()) {
        const Unit& next = c.units[static_cast<std::size_t>(units[end])];
        const Unit& last = c.units[static_cast<std::size_t>(units[end - 1])];
        if (next.made != first.made || next.number != last.number + 1) break;
        ++end;
      }
    }
    if (!first_name) out += ' ';
    first_name = false;
    out += first.name;
    if (end - k >= 3) {
      out += '-';
      out += c.units[static_cast<std::size_t>(units[end - 1])].name;
    } else {
      end = k + 1;
    }
    k = end;
  }
}

std::string unit_list(const Case& c, const std::vector<int>& units) {
  std::string out;
  append_unit_list(c, units, out);
  return out;
}

}  // namespace combine
