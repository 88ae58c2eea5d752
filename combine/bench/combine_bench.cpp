// The whole run of pframe-combine on a model: 10 cases, one of them
// patterned with every member loaded (a unit for each member, and on FRAME40
// a unit for each of its 40 joint loads as well), and 20 combinations.
// Prints the median time of the whole run in-process and of its parts
// (loading the cases, combining, the text report), then the same run with
// fewer cases and fewer units, so that the growth with each can be read off.
//
//   pframe-combine-bench [MODEL.DAT] [RUNS]
//   pframe-combine-bench --write DIR [MODEL.DAT]   the first workload only,
//                                                   written into DIR
//
// A model with more than 40 joint loads (FRAME99 has 999) patterns its
// member loads alone: a unit for each of its joint loads would be a run of
// pframe for each, which is not what a patterned imposed load is.
//
// Built with the project, never timed by the test suite: the figures are
// for a quiet machine, and this one is shared.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/analysis.h"
#include "combine/cli.h"
#include "combine/data_file.h"
#include "combine/parallel.h"
#include "combine/plan.h"
#include "combine/report.h"
#include "combine/results.h"
#include "combine/study.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A file the workload needs; a failure ends the program with a message.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "pframe-combine-bench: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }
}

struct Workload {
  std::string folder;
  std::string plan;
};

// The joint loads that a patterned case holds as units of their own.
constexpr std::size_t kMostJointUnits = 40;

// `cases` cases: the first patterned, holding every load of the model that
// falls on its first `pattern_members` members and, with `joint_units`, every
// joint load where the model has at most kMostJointUnits; the others each a
// ninth of the model's loads. `combinations` combinations, half of them with
// the patterned case.
Workload make(const std::string& model, const std::string& folder, int cases,
              int pattern_members, bool joint_units, int combinations) {
  const audit::Analysis a = audit::analyse(model, 2);
  if (a.status != 0) {
    std::fprintf(stderr, "the model does not run\n");
    std::exit(1);
  }
  audit::Frame bare = a.frame;
  bare.joint_loads.clear();
  bare.member_loads.clear();
  std::string plan;
  for (int c = 0; c < cases; ++c) {
    combine::Loads loads;
    const bool joints_as_units =
        joint_units && a.frame.joint_loads.size() <= kMostJointUnits;
    for (std::size_t r = 0; r < a.frame.joint_loads.size(); ++r)
      if ((c == 0 && joints_as_units) || (c > 0 && static_cast<int>(r % 9) == c - 1))
        loads.joint_loads.push_back(a.frame.joint_loads[r]);
    for (std::size_t r = 0; r < a.frame.member_loads.size(); ++r) {
      const audit::MemberLoad& l = a.frame.member_loads[r];
      if ((c == 0 && l.member <= pattern_members) ||
          (c > 0 && static_cast<int>(r % 9) == c - 1))
        loads.member_loads.push_back(l);
    }
    std::string name = "C";
    name += std::to_string(c);
    name += ".DAT";
    write_file(folder + "/" + name,
               combine::data_file_text(bare, loads, "case of the benchmark"));
    plan += "case C" + std::to_string(c) + " " + name +
            (c == 0 ? " pattern\n" : "\n");
  }
  for (int k = 0; k < combinations; ++k) {
    const int b = 1 + k % (cases - 1), d = 1 + (k + 3) % (cases - 1);
    plan += "combination K" + std::to_string(k) + " = " +
            (k % 2 == 0 ? "1.5 C0 + " : "") + "1.35 C" + std::to_string(b) +
            " - 0.9 C" + std::to_string(d) + "\n";
  }
  write_file(folder + "/bench.combo", plan);
  return {folder, folder + "/bench.combo"};
}

struct Figures {
  double whole, load, combine, report;
  int units;
};

Figures measure(const Workload& w, int runs, int jobs) {
  std::vector<double> whole, load, comb, report;
  int units = 0;
  for (int r = 0; r < runs; ++r) {
    std::string out, err;
    auto t = Clock::now();
    const int status =
        combine::run({"--jobs", std::to_string(jobs), w.plan}, out, err);
    whole.push_back(ms_since(t));
    if (status != 0) {
      std::fprintf(stderr, "pframe-combine ended with %d:\n%s", status,
                   err.c_str());
      std::exit(1);
    }
    std::ifstream in(w.plan, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const combine::PlanReading plan = combine::read_plan(text);
    t = Clock::now();
    combine::Loading loading = combine::load_study(plan.plan, w.plan, jobs);
    load.push_back(ms_since(t));
    units = static_cast<int>(loading.study.cases.front().units.size());
    t = Clock::now();
    // As the program does: the text report's pieces that need no factor
    // made beside the last factors, in the combine step's time.
    combine::TextPieces pieces;
    pieces.threads = jobs;
    const combine::Beside beside = combine::text_pieces_beside(pieces);
    const combine::Results results =
        combine::compute(loading.study, jobs, true, {}, &beside);
    comb.push_back(ms_since(t));
    t = Clock::now();
    const std::string shown = combine::report_text(results, jobs, &pieces);
    report.push_back(ms_since(t));
  }
  return {median(whole), median(load), median(comb), median(report), units};
}

void remove_folder(const std::string& folder) {
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string default_model = PFRAME_BENCH_MODEL "/FRAME40.DAT";
  if (argc > 2 && std::string(argv[1]) == "--write") {
    // The folder is made where it does not stand yet (its parent must).
    struct stat st {};
    if (::mkdir(argv[2], 0777) != 0 &&
        !(errno == EEXIST && ::stat(argv[2], &st) == 0 && S_ISDIR(st.st_mode))) {
      std::fprintf(stderr, "pframe-combine-bench: cannot make the folder %s: %s\n", argv[2],
                   std::strerror(errno == EEXIST ? ENOTDIR : errno));
      return 1;
    }
    const Workload w = make(argc > 3 ? argv[3] : default_model, argv[2], 10, 999, true, 20);
    std::printf("%s\n", w.plan.c_str());
    return 0;
  }
  const std::string model =
      argc > 1 && *argv[1] ? argv[1] : default_model;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") +
                       "/pframe-combine-bench-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  // Members are counted from the model: every member, half of them, none.
  const audit::Analysis model_run = audit::analyse(model, -1);
  const int members = static_cast<int>(model_run.frame.members.size());
  struct Row {
    const char* what;
    int cases, pattern_members;
    bool joint_units;
    int combinations;
  };
  const Row rows[] = {
      {"10 cases, every member a unit, 20 combinations (the aim: under 50 ms)", 10, members,
       true, 20},
      {" 5 cases, every member a unit, 20 combinations", 5, members, true, 20},
      {"10 cases, half the members units, 20 combinations", 10, members / 2, true, 20},
      {"10 cases, no member units, 20 combinations", 10, 0, true, 20},
      {"10 cases, every member a unit, no joint units, 20 combinations", 10, members, false,
       20},
      {"10 cases, every member a unit, 10 combinations", 10, members, true, 10},
  };
  const int workers = combine::default_workers();
  std::printf("%s, median of %d runs, in milliseconds; pframe's runs in %d "
              "processes, then in 1\n",
              model.c_str(), runs, workers);
  std::printf("%-70s %8s %8s %8s %8s\n", "", "whole", "cases", "combine",
              "report");
  for (const Row& r : rows) {
    remove_folder(folder);
    ::mkdir(folder.c_str(), 0700);
    const Workload w = make(model, folder, r.cases, r.pattern_members, r.joint_units,
                            r.combinations);
    for (const int jobs : {workers, 1}) {
      const Figures f = measure(w, runs, jobs);
      std::printf("%-70s %8.1f %8.1f %8.1f %8.1f  (%d units, %d %s)\n",
                  jobs == 1 ? "" : r.what, f.whole, f.load, f.combine, f.report,
                  f.units, jobs, jobs == 1 ? "process" : "processes");
    }
  }
  remove_folder(folder);
  return 0;
}
