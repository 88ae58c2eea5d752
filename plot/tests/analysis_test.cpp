// The companion on whole data files: the analysis program's run captured,
// reactions and equilibrium against hand calculation, the double-precision
// check, faults, and the command line of the built program.
#include "frame/analysis.h"
#include "frame/frame_model.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

#include "plot/cli.h"
#include "plot/drawing.h"
#include "plot/output.h"
#include "plot/report.h"
#include "plot/svg.h"
#include "tests/child_process.h"

namespace plot {
namespace {

namespace fs = std::filesystem;

const std::string kCantilever = PLOT_GOLDEN "/cantilever/before/CANT.DAT";
const std::string kPortal = PLOT_GOLDEN "/portal/before/PORTAL.DAT";
const std::string kSupports = PLOT_DATA "/supports.dat";
const std::string kSlender = PLOT_DATA "/slender.dat";

// A run whose report (if any) is caught in a temporary file.
struct Caught {
  Analysis analysis;
  std::string report;
};
Caught analyse_catching(const std::string& file) {
  std::FILE* sink = std::tmpfile();
  Caught c{analyse(file, fileno(sink)), ""};
  std::rewind(sink);
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0)
    c.report.append(buffer, n);
  std::fclose(sink);
  return c;
}

const Reaction& reaction_at(const Findings& f, int joint) {
  for (const Reaction& r : f.reactions)
    if (r.joint == joint) return r;
  throw std::runtime_error("no reaction at joint " + std::to_string(joint));
}

TEST(Analysis, CantileverAsPrinted) {
  const Caught c = analyse_catching(kCantilever);
  ASSERT_EQ(c.analysis.status, 0) << c.report;
  EXPECT_EQ(c.report, "");
  const Analysis& a = c.analysis;
  // L = 4, EI = 100, P = 10: PL^3/3EI = 2.1333, PL^2/2EI = 0.8.
  EXPECT_NEAR(a.displacement[1][1], -10.0 * 64 / 300, 1e-5);
  EXPECT_NEAR(a.displacement[1][2], -0.8, 1e-5);
  const Six printed{0, 10, -40, 0, 10, 0};  // the golden table's line
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(a.printed[0][k], printed[k], 1e-4) << k;

  // The clamp holds P up and 4P anticlockwise.
  const Findings f = examine(a);
  ASSERT_EQ(f.reactions.size(), 1u);
  EXPECT_NEAR(reaction_at(f, 1).value[0], 0, 1e-5);
  EXPECT_NEAR(reaction_at(f, 1).value[1], 10, 1e-5);
  EXPECT_NEAR(reaction_at(f, 1).value[2], 40, 1e-4);
  EXPECT_TRUE(f.balance.ok(kBalanceTolerance));
  EXPECT_TRUE(f.resolved);
  // The golden table's lines are the closed forms to their last digit.
  EXPECT_EQ(f.precision.digits(), 7);
  EXPECT_TRUE(f.errors.empty());
  EXPECT_TRUE(f.warnings.empty());
}

TEST(Analysis, PortalReactionsByHand) {
  const Caught c = analyse_catching(kPortal);
  ASSERT_EQ(c.analysis.status, 0) << c.report;
  const Findings f = examine(c.analysis);
  ASSERT_EQ(f.reactions.size(), 2u);
  // By statics at the two clamps from the golden table's lines: member 1
  // runs up from joint 1 (local x = +y, local y = -x), NI = -28.339,
  // QI = -7.652, MI = 19.107, so the clamp gives x = -QI, y = -NI, M = -MI;
  // member 3 runs up from joint 4 with NI = -29.661, QI = 24.652, MI = -73.643.
  const std::array<double, 3> at1{7.652, 28.339, -19.107},
      at4{-24.652, 29.661, 73.643};
  for (int d = 0; d < 3; ++d) {
    EXPECT_NEAR(reaction_at(f, 1).value[d], at1[d], 1.5e-3) << d;
    EXPECT_NEAR(reaction_at(f, 4).value[d], at4[d], 1.5e-3) << d;
  }
  // The loads add up by hand to 17 in x (5 at joint 2, 10 - 4 across member
  // 1, 6 along member 2) and -58 in y (-3, +5 along member 1, -48 and -12 on
  // member 2): the reactions must return them.
  EXPECT_NEAR(at1[0] + at4[0], -17, 1e-9);
  EXPECT_NEAR(at1[1] + at4[1], 58, 1e-9);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(std::fabs(f.balance.sum[k]), 1e-6 * f.balance.scale[k]) << k;
  EXPECT_TRUE(f.warnings.empty());
  // Each sum is set against what entered it, which reads as a magnitude and
  // not as a share of it.
  char line[120];
  std::snprintf(line, sizeof line,
                "  (against %.2E, every force that enters it)\n",
                f.balance.scale[0]);
  EXPECT_NE(report_text(f).find(line), std::string::npos) << report_text(f);
}

TEST(Analysis, PortalExtraDataAndDoubleSolve) {
  const Analysis a = analyse_catching(kPortal).analysis;
  ASSERT_EQ(a.status, 0);
  // Records 7 and 8 of member 3 with the groups after the member loads.
  const MemberLoad& imposed = a.frame.member_loads[6];
  const MemberLoad& thermal = a.frame.member_loads[7];
  ASSERT_EQ(imposed.kind, LoadKind::kImposed);
  ASSERT_EQ(thermal.kind, LoadKind::kThermal);
  const Six d{0.001, 0, 0, 0, -0.002, 0.0005};
  for (int k = 0; k < 6; ++k)
    EXPECT_FLOAT_EQ(static_cast<float>(imposed.imposed[k]),
                    static_cast<float>(d[k]));
  EXPECT_EQ(thermal.t1, 20);
  EXPECT_EQ(thermal.t2, -10);
  EXPECT_EQ(thermal.t0, 5);
  // The independent double-precision solution reproduces the golden table
  // (itself checked against an independent double-precision solution).
  const Solution s = reference_solution(a.frame);
  ASSERT_TRUE(s.solved);
  const double golden[3][6] = {
      {-28.339, -7.652, 19.107, -33.339, -13.652, 27.502},
      {-18.652, 33.339, -27.502, -24.652, -26.661, 23.466},
      {-29.661, 24.652, -73.643, -29.661, 24.652, -24.966}};
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(s.printed[m][k], golden[m][k], 6e-4) << m << " " << k;
  EXPECT_NEAR(s.displacement[2][0], -0.1236e-2, 5e-7);  // to the printed digits
  EXPECT_NEAR(s.displacement[2][1], 0.1181e-2, 5e-7);
}

TEST(Analysis, SupportsAndTies) {
  const Caught c = analyse_catching(kSupports);
  ASSERT_EQ(c.analysis.status, 0) << c.report;
  const Analysis& a = c.analysis;
  const Findings f = examine(a);
  // Joints 3 and 4 share x and y: a hinge, so neither end beside it bends.
  EXPECT_EQ(a.displacement[2][0], a.displacement[3][0]);
  EXPECT_EQ(a.displacement[2][1], a.displacement[3][1]);
  EXPECT_NEAR(a.printed[1][5], 0, 1e-3);  // member 2, MJ
  EXPECT_NEAR(a.printed[2][2], 0, 1e-3);  // member 3, MI
  // Held: joint 1 fully, joint 6 in x and y, joint 7 in y only.
  ASSERT_EQ(f.reactions.size(), 3u);
  EXPECT_EQ(reaction_at(f, 6).held, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(reaction_at(f, 7).held, (std::array<bool, 3>{false, true, false}));
  // Totals by hand: 10 in x at joint 2; 5 x 4 + 20 + 6 x 4 / 2 = 52 down.
  double rx = 0, ry = 0;
  for (const Reaction& r : f.reactions) rx += r.value[0], ry += r.value[1];
  EXPECT_NEAR(rx, -10, 1e-3);
  EXPECT_NEAR(ry, 52, 1e-3);
  EXPECT_TRUE(f.balance.ok(kBalanceTolerance));
  EXPECT_TRUE(f.warnings.empty());
}

TEST(Analysis, SlenderMemberLosesDigits) {
  // An inclined member whose axial stiffness EA/L = 2E6 dwarfs 12EI/L^3 =
  // 9.6: single precision keeps about two of the bending digits.
  const Analysis a = analyse_catching(kSlender).analysis;
  ASSERT_EQ(a.status, 0);
  const Findings f = examine(a);
  // Single precision prints NX = .2051E+00 for 0.2: a difference of 2.6E-02
  // of the largest translation, within half a unit of the second digit
  // (5E-02), not of the third: two digits to trust.
  EXPECT_EQ(f.precision.displacements.digits, 2);
  EXPECT_EQ(f.precision.displacements.where, 2);
  // The printed line (NI -.787, QI .615 for -.8 and .6 by statics) leaves the
  // clamp's x at .6 x .787 - .8 x .615 = -.020 where the load has none; but
  // that is the rounding of c dx + s dy at 2E6 per unit stretch, which the
  // equilibrium measures against: only the precision check warns.
  EXPECT_TRUE(f.balance.ok(kBalanceTolerance));
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_NE(report_text(f).find("WARNING: single precision leaves only 2 "
                                "significant digits of the printed results"),
            std::string::npos)
      << report_text(f);
  // The double solution is the closed form of the cantilever: a unit force
  // down at the tip of a member at 3:4, transverse share 0.6 gives 0.6 L^3/3EI.
  const Solution s = reference_solution(a.frame);
  const double transverse = 0.6 * 125 / 300, axial = 0.8 * 5 / 1e7;
  EXPECT_NEAR(s.displacement[1][0], transverse * 0.8 - axial * 0.6, 1e-10);
}

// The checker's frames: the clean ones, the real losses and a mechanism.
const std::string kAuditFrames = PLOT_GOLDEN "/../../rules/tests/frames";

TEST(Analysis, CleanFramesGiveNoWarning) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kAuditFrames + "/clean"))
    files.push_back(e.path().string());
  for (const char* dir : {"/../../examples", "/../frames"})
    for (const auto& e : fs::directory_iterator(PLOT_GOLDEN + std::string(dir)))
      if (e.path().extension() == ".DAT") files.push_back(e.path().string());
  files.push_back(kCantilever);
  files.push_back(kPortal);
  files.push_back(kSupports);
  // Among them the false alarms of old: a precision warning on simply
  // supported beams whose end moments are zero (noise over noise), an
  // equilibrium warning where a sum of noise met its own component only.
  for (const char* name : {"ss_offcentre", "ss_partial_uniform", "ss_rising",
                           "ss_couple", "inclined_cantilever", "inclined_ssb",
                           "temperature_cantilever", "cantilever10"})
    EXPECT_TRUE(fs::exists(kAuditFrames + "/clean/" + name + ".dat")) << name;
  EXPECT_GE(files.size(), 25u);
  for (const std::string& file : files) {
    const Caught c = analyse_catching(file);
    ASSERT_EQ(c.analysis.status, 0) << file << c.report;
    const Findings f = examine(c.analysis);
    EXPECT_TRUE(f.errors.empty()) << file;
    EXPECT_TRUE(f.warnings.empty()) << file << "\n" << report_text(f);
    const std::string text = report_text(f);
    EXPECT_NE(text.find("  in equilibrium"), std::string::npos) << file;
    EXPECT_NE(text.find("at least 3 significant digits"), std::string::npos)
        << file;
  }
}

TEST(Analysis, FinelyCutCantileverKeepsItsWarning) {
  // 39 members of 0.25 m, 1 down at the tip: statics gives Q = 1 in every
  // member; single precision prints shears from 0.982 to 1.017: 1.8E-02 of
  // the largest force 1, within 5E-02 but not 5E-03, two digits. The frame
  // as a whole still balances:
  // the reaction comes from the first member alone.
  const Analysis a =
      analyse_catching(kAuditFrames + "/precision/cantilever39.dat").analysis;
  ASSERT_EQ(a.status, 0);
  double worst = 0;
  for (const Six& p : a.printed) worst = std::max(worst, std::fabs(p[1] - 1));
  ASSERT_GT(worst, 1e-2);
  const Findings f = examine(a);
  EXPECT_EQ(f.precision.end_forces.digits, 2);
  EXPECT_NEAR(std::fabs(a.printed[f.precision.end_forces.where - 1][1] - 1),
              worst, 1e-6);  // at the member whose shear is furthest off
  ASSERT_EQ(f.warnings.size(), 1u) << report_text(f);
  EXPECT_NE(f.warnings[0].find("single precision leaves only 2 significant"),
            std::string::npos);
  EXPECT_TRUE(f.balance.ok(kBalanceTolerance));
}

TEST(Analysis, MechanismIsTheCheckersError) {
  // A bar at 3:4 pinned at its base, tip free: it turns about the pin. The
  // analysis program's last pivot is rounding noise; it prints a rotation of
  // -1280 rad, with status 0.
  const std::string file = kAuditFrames + "/mechanism/pinned_bar.dat";
  const Analysis a = analyse_catching(file).analysis;
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.displacement[1][2], -1280, 1);
  const Findings f = examine(a);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0].rule->name, "mechanism");
  EXPECT_NE(f.errors[0].message.find("joint 2 in x, y and rotation"),
            std::string::npos)
      << f.errors[0].message;
  EXPECT_TRUE(f.warnings.empty());
  EXPECT_TRUE(f.reactions.empty());
  EXPECT_NE(report_text(f).find("mechanism"), std::string::npos);
}

TEST(Analysis, ForcesOutOfBalanceAreCaught) {
  // The cantilever's printed shear 10 made 1 % too large at both ends: the
  // clamp's reaction no longer returns the load, by 0.1, where the forces
  // that enter the sum are some hundreds (the load, the reaction, and the
  // terms of the end forces: 12EI/L^3 x 2.133 = 40 and 6EI/L^2 x 0.8 = 30
  // for each shear, 4EI/L x 0.8 = 80 and the like for the moments at the
  // lever arm 4).
  const Analysis a = analyse_catching(kCantilever).analysis;
  ASSERT_EQ(a.status, 0);
  std::vector<Six> printed = a.printed;
  EXPECT_TRUE(full_balance(a.frame, a.displacement, printed,
                           reactions(a.frame, printed))
                  .ok(kBalanceTolerance));
  printed[0][1] *= 1.01, printed[0][4] *= 1.01;
  const Balance b = full_balance(a.frame, a.displacement, printed,
                                 reactions(a.frame, printed));
  EXPECT_NEAR(b.sum[1], 0.1, 1e-4);
  EXPECT_LT(b.scale[1], 1000);
  EXPECT_FALSE(b.ok(kBalanceTolerance));
}

TEST(Analysis, FaultsGiveTheReport) {
  // A missing file, a bad value, a count one beyond the store's 99 joints,
  // and a member with EI = 0 whose transverse equation has a zero pivot (0/0
  // on the unloaded rotation).
  const fs::path dir =
      fs::temp_directory_path() / ("plot_faults_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  struct Row {
    std::string file;
    const char* expected;
  } rows[] = {
      {(dir / "NONE.DAT").string(), "File not found error in file"},
      {write("BAD.DAT", "1 2 0 1 0\r\n0 0 0  1 1 1\r\n1 2\r\n0 0  4 x\r\n"),
       "Data format error"},
      {write("WIDE.DAT", "1 100 0 1 0\r\n0 0 0  1 1 1\r\n"),
       "100 joints, at most 99 in file"},
      {write("SING.DAT",
             "1 2 0 1 0\r\n0 0 0  1 1 1\r\n1 2\r\n0 0  4 0\r\n1000 0\r\n2 0 "
             "-10 0\r\n"),
       "Error Code 21"},
  };
  for (const Row& r : rows) {
    const Caught c = analyse_catching(r.file);
    EXPECT_EQ(c.analysis.status, 1) << r.file;
    EXPECT_NE(c.report.find(r.expected), std::string::npos) << c.report;
    // Nothing to draw: no results; the model stays only where the whole
    // file read (the singular frame).
    EXPECT_TRUE(c.analysis.printed.empty());
    EXPECT_EQ(c.analysis.complete, r.file.ends_with("SING.DAT")) << r.file;
    EXPECT_EQ(c.analysis.frame.members.empty(), !c.analysis.complete);
  }
  fs::remove_all(dir);
}

// The built program as a child process, in `dir`; standard output caught.
struct ChildRun {
  int status;
  std::string out;
};
// A shell command's standard output and exit status.
ChildRun run_command(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  ChildRun r{-1, ""};
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ChildRun run_plot(const fs::path& dir, const std::string& words) {
  return run_command("cd '" + dir.string() + "' && '" PLOT_BINARY "' " +
                     words + " 2>&1");
}

std::string console_report(const std::string& console) {
  const std::size_t at = console.find("? Error");
  return at == std::string::npos ? "" : console.substr(at);
}

class CommandLine : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("plot_cli_" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    fs::copy_file(kCantilever, dir / "CANT.DAT",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }
};

// pframe-plot's run in-process, in `dir` as its working folder, as the
// built program runs it: its words and its messages each caught in a file.
struct InProcess {
  int status;
  std::string out, err;
  std::string both() const { return out + err; }
};
std::string caught(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.append(buffer, n);
  std::fclose(f);
  return text;
}
InProcess plot_in(const fs::path& dir, const std::vector<std::string>& words) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const Ending e = run(words, fileno(out), fileno(err));
  fs::current_path(here);
  // Every word was written: the status is the run's own.
  EXPECT_EQ(e.out_error, 0);
  EXPECT_EQ(e.err_error, 0);
  return {e.status, caught(out), caught(err)};
}

// With the model's names: the reactions named beside their numbers, the
// drawing's joints and members labelled by name; a map of another frame is
// an error at the number, and nothing is drawn.
TEST_F(CommandLine, NamesFromAMap) {
  fs::copy_file(kPortal, dir / "PORTAL.DAT", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "portal.map") << "# the portal's names\njoint FootL 1\njoint KneeL 2\n"
                                       "joint KneeR 3\njoint FootR 4\nmember Left 1\n"
                                       "member Beam 2\nmember Right 3\n";
  const InProcess named =
      plot_in(dir, {"PORTAL.DAT", "--map", "portal.map", "--json", "portal.json"});
  ASSERT_EQ(named.status, 0) << named.both();
  std::ifstream json_in(dir / "portal.json");
  const std::string json((std::istreambuf_iterator<char>(json_in)), std::istreambuf_iterator<char>());
  for (const char* field : {"{\"joint\": 4, \"name\": \"FootR\", \"RX\"",
                            "{\"member\": 2, \"name\": \"Beam\", \"NI\""})
    EXPECT_NE(json.find(field), std::string::npos) << field << json;
  EXPECT_NE(named.out.find("  joint  name             RX"), std::string::npos) << named.out;
  for (const char* row : {"\n      1  FootL  ", "\n      4  FootR  "})
    EXPECT_NE(named.out.find(row), std::string::npos) << row << named.out;
  std::ifstream in(dir / "PORTAL.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* label : {"class=\"jointno\">KneeL<", "class=\"memberno\">Beam<"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  EXPECT_EQ(svg.find("class=\"memberno\">m2<"), std::string::npos);

  fs::remove(dir / "PORTAL.svg");
  std::ofstream(dir / "other.map") << "joint A 1\njoint B 5\n";
  const InProcess other = plot_in(dir, {"PORTAL.DAT", "--map", "other.map"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("other.map:2:9: error: joint 5 (B) is not in the frame, which has 4 "
                           "joints [map]\n"),
            std::string::npos)
      << other.both();
  EXPECT_FALSE(fs::exists(dir / "PORTAL.svg"));
  std::ofstream(dir / "bad.map") << "joint A 1\nmember 2x 1\n";
  EXPECT_NE(plot_in(dir, {"PORTAL.DAT", "--map", "bad.map"}).err.find("bad.map:2:8: error: "),
            std::string::npos);
}

TEST_F(CommandLine, OptionsAndUsage) {
  struct Row {
    std::vector<std::string> words;
    int status;
    const char* expected;
    bool on_err;  // the words stand on the messages' stream
  } rows[] = {
      {{"--help"}, 0, "Usage: pframe-plot DATAFILE [-o OUT.svg]", false},
      {{"--version"}, 0, "pframe-plot 1.", false},
      {{}, 2, "pframe-plot: no data file\nUsage: pframe-plot DATAFILE", true},
      {{"--colour", "CANT.DAT"}, 2, "pframe-plot: unknown option --colour\nUsage: ", true},
      {{"--colour", "CANT.DAT"}, 2, "\nTry 'pframe-plot --help'.\n", true},
      {{"CANT.DAT", "--units", "kN"}, 2, "pframe-plot: --units: units need two words", true},
      {{"CANT.DAT", "--json"}, 2, "pframe-plot: --json needs a file name\n", true},
      {{"CANT.DAT", "-o"}, 2, "pframe-plot: -o needs a file name\n", true},
      {{"CANT.DAT", "OTHER.DAT"}, 2, "pframe-plot: more than one data file\n", true},
      {{"CANT.DAT", "-o", "no/such/folder/x.svg"}, 1,
       "pframe-plot: cannot write no/such/folder/x.svg", true},
  };
  for (const Row& r : rows) {
    const std::string what = r.words.empty() ? "(none)" : r.words[0];
    const InProcess run = plot_in(dir, r.words);
    EXPECT_EQ(run.status, r.status) << what;
    EXPECT_NE((r.on_err ? run.err : run.out).find(r.expected), std::string::npos)
        << what << ": " << run.both();
    // A refusal prints nothing but why.
    if (r.on_err) {
      EXPECT_EQ(run.out, "") << what;
    }
  }
  // The built program says the same.
  const ChildRun built = run_plot(dir, "--colour CANT.DAT");
  EXPECT_EQ(built.status, 2);
  EXPECT_EQ(built.out.rfind("pframe-plot: unknown option --colour\n", 0), 0u) << built.out;
}

TEST_F(CommandLine, DrawsNextToTheData) {
  const InProcess run = plot_in(dir, {"CANT.DAT"});
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(dir / "CANT.svg"));
  EXPECT_NE(run.out.find("Diagram written to CANT.svg"), std::string::npos)
      << run.out;
  // Nothing of the analysis program's console trace or result file.
  EXPECT_EQ(run.out.find("K(N)="), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "CANT.OUT"));
  // The default name takes off the extension only: a leading dot starts a
  // name (.frame is no extension), and a dot in a folder's name is no
  // extension of the file either.
  fs::create_directories(dir / "runs.v2");
  fs::copy_file(kCantilever, dir / ".frame");
  fs::copy_file(kCantilever, dir / "runs.v2" / "frame");
  for (const auto& [data, drawing] :
       {std::pair{".frame", ".frame.svg"},
        std::pair{"runs.v2/frame", "runs.v2/frame.svg"}}) {
    const InProcess named = plot_in(dir, {data});
    EXPECT_EQ(named.status, 0) << data << ": " << named.both();
    EXPECT_TRUE(fs::exists(dir / drawing)) << drawing;
    EXPECT_NE(named.out.find(std::string("Diagram written to ") + drawing),
              std::string::npos)
        << named.out;
  }
  EXPECT_FALSE(fs::exists(dir / ".svg"));
}

TEST_F(CommandLine, BadDataGetsTheAnalysisProgramsReport) {
  std::ofstream(dir / "BAD.DAT", std::ios::binary)
      << "1 2 0 1 0\r\n0 0 0  1 1 1\r\n1 2\r\n0 0  4 x\r\n";
  const InProcess plot = plot_in(dir, {"BAD.DAT", "-o", "BAD.svg"});
  EXPECT_EQ(plot.status, 1);
  EXPECT_EQ(plot.err, "");
  EXPECT_FALSE(fs::exists(dir / "BAD.svg"));
  // The analysis program itself, on the same file, typed names.
  const ChildRun pframe = run_command(
      "cd '" + dir.string() +
      "' && printf 'BAD.DAT\\r\\nBAD.OUT\\r\\n' | '" PFRAME_BINARY "'");
  const std::string& console = pframe.out;
  EXPECT_EQ(pframe.status, 1);
  ASSERT_NE(console_report(console), "");
  // pframe's report to the letter, then the checker's finding: the x stands
  // on line 4 at byte 8, where pframe reads joint 2's Y as a REAL (1236).
  const std::string report = console_report(console);
  const std::string after = console_report(plot.out);
  ASSERT_EQ(after.substr(0, report.size()), report) << plot.out;
  const std::string finding = after.substr(report.size());
  EXPECT_EQ(finding.rfind("BAD.DAT:4:8: error: ", 0), 0u) << finding;
  EXPECT_NE(finding.find(" [1236]\n"), std::string::npos) << finding;
}

TEST_F(CommandLine, MechanismIsNotDrawn) {
  // The bar at 3:4 pinned at its base with its tip free, for which pframe
  // prints a rotation of -1280 rad with status 0: joint 1 turns about the
  // pin, and joint 1's codes stand at the start of line 2.
  fs::copy_file(kAuditFrames + "/mechanism/pinned_bar.dat", dir / "BAR.DAT");
  const InProcess run = plot_in(dir, {"BAR.DAT"});
  EXPECT_EQ(run.status, 1) << run.both();
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("BAR.DAT:2:1: error: the frame is a mechanism", 0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("[mechanism]"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir / "BAR.svg"));
}

// The output: never a file the companion did not draw, never half a file.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A shell line run in `dir`, with the built program as $PLOT; standard output
// and standard error caught apart.
struct ShellRun {
  int status;
  std::string out, err;
};
ShellRun run_shell(const fs::path& dir, const std::string& line) {
  const fs::path err = dir / ".stderr";
  const ChildRun run =
      run_command("cd '" + dir.string() + "' && PLOT='" PLOT_BINARY "' && (" +
                  line + ") 2>'" + err.string() + "'");
  ShellRun r{run.status, run.out, bytes_of(err)};
  fs::remove(err);
  return r;
}

// The names in `dir`, so that a test sees any file left behind.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Drawn by pframe-plot";

TEST_F(CommandLine, RefusesWhatItDidNotDraw) {
  // The analysis program's own result file, made by it from typed names.
  ASSERT_EQ(std::system(("cd '" + dir.string() +
                         "' && printf 'CANT.DAT\\r\\nCANT.OUT\\r\\n' | '" PFRAME_BINARY
                         "' >/dev/null")
                            .c_str()),
            0);
  ASSERT_TRUE(fs::exists(dir / "CANT.OUT"));
  fs::copy_file(dir / "CANT.DAT", dir / "beam.svg");  // data named like a drawing
  std::ofstream(dir / "hand.svg", std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- mine --></svg>\n";
  fs::create_symlink("CANT.DAT", dir / "link.svg");
  fs::create_hard_link(dir / "CANT.DAT", dir / "hard.svg");
  fs::create_directory(dir / "folder.svg");
  const std::vector<std::string> before = listing(dir);
  std::map<std::string, std::string> kept;
  for (const std::string& name : before)
    if (fs::is_regular_file(dir / name)) kept[name] = bytes_of(dir / name);

  struct Row {
    const char* line;
    const char* reason;
  } rows[] = {
      {"$PLOT CANT.DAT -o CANT.DAT", "it is the data file"},
      {"$PLOT ./CANT.DAT -o CANT.DAT", "it is the data file"},
      {"$PLOT CANT.DAT -o link.svg", "it is the data file"},
      {"$PLOT CANT.DAT -o hard.svg", "it is the data file"},
      {"$PLOT beam.svg", "it is the data file"},  // the default name
      {"$PLOT CANT.DAT -o CANT.OUT", "is not a drawing of pframe-plot"},
      {"$PLOT CANT.DAT -o hand.svg", "is not a drawing of pframe-plot"},
      {"$PLOT CANT.DAT -o folder.svg", "it is a folder"},
  };
  for (const Row& r : rows) {
    const ShellRun run = run_shell(dir, r.line);
    EXPECT_EQ(run.status, 2) << r.line;
    EXPECT_EQ(run.out, "") << r.line;  // nothing printed before the refusal
    EXPECT_NE(run.err.find("pframe-plot: will not write"), std::string::npos)
        << r.line << ": " << run.err;
    EXPECT_NE(run.err.find(r.reason), std::string::npos) << r.line << run.err;
    EXPECT_EQ(listing(dir), before) << r.line;  // nothing made beside
    for (const auto& [name, text] : kept)
      EXPECT_EQ(bytes_of(dir / name), text) << r.line << ": " << name;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.svg"));
}

TEST_F(CommandLine, ReplacesOnlyAnEarlierDrawing) {
  // An earlier drawing of another frame, with permissions of its own.
  fs::copy_file(kSupports, dir / "supports.dat");
  ASSERT_EQ(run_shell(dir, "$PLOT supports.dat -o old.svg").status, 0);
  fs::permissions(dir / "old.svg", fs::perms(0640));
  fs::create_symlink("old.svg", dir / "named.svg");
  const ShellRun run = run_shell(dir, "$PLOT CANT.DAT -o named.svg");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string drawn = bytes_of(dir / "old.svg");
  EXPECT_EQ(drawn.rfind(kHead, 0), 0u);
  EXPECT_NE(drawn.find("pframe-plot: CANT.DAT"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(dir / "named.svg"));  // the link stays a link
  EXPECT_EQ(fs::status(dir / "old.svg").permissions(), fs::perms(0640));

  // A new file takes the permissions the umask leaves.
  EXPECT_EQ(run_shell(dir, "umask 027 && $PLOT CANT.DAT -o new.svg").status, 0);
  EXPECT_EQ(fs::status(dir / "new.svg").permissions(), fs::perms(0640));
  EXPECT_EQ(run_shell(dir, "umask 002 && $PLOT CANT.DAT -o new2.svg").status, 0);
  EXPECT_EQ(fs::status(dir / "new2.svg").permissions(), fs::perms(0664));
  for (const std::string& name : listing(dir))
    EXPECT_EQ(name.find(".pframe-plot-"), std::string::npos) << name;
}

TEST_F(CommandLine, AFailedWriteKeepsTheEarlierDrawing) {
  ASSERT_EQ(run_shell(dir, "$PLOT CANT.DAT -o old.svg").status, 0);
  std::ofstream(dir / "old.svg", std::ios::app) << "<!-- earlier -->\n";
  const std::string earlier = bytes_of(dir / "old.svg");
  const std::vector<std::string> before = listing(dir);
  // Files limited to 4 KiB, less than a drawing: with the signal ignored the
  // write fails, else the signal ends the run halfway through the write.
  const ShellRun failed =
      run_shell(dir, "trap '' XFSZ; ulimit -f 4; $PLOT CANT.DAT -o old.svg");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("cannot write old.svg"), std::string::npos)
      << failed.err;
  const ShellRun killed =
      run_shell(dir, "ulimit -f 4; $PLOT CANT.DAT -o old.svg; echo $?");
  EXPECT_EQ(killed.out.substr(killed.out.rfind('\n', killed.out.size() - 2) + 1),
            std::to_string(128 + SIGXFSZ) + "\n");
  EXPECT_EQ(bytes_of(dir / "old.svg"), earlier);
  EXPECT_EQ(listing(dir), before);
}

TEST_F(CommandLine, StandardOutputDevicesPipesAndBadFolders) {
  // -o -: the drawing alone on standard output, the words on standard error.
  const ShellRun out = run_shell(dir, "$PLOT CANT.DAT -o -");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out.rfind(kHead, 0), 0u);
  EXPECT_EQ(out.out.substr(out.out.size() - 7), "</svg>\n");
  EXPECT_NE(out.err.find("Support reactions"), std::string::npos);
  EXPECT_EQ(out.err.find("Diagram written"), std::string::npos);

  // A device and a named pipe are written, not replaced.
  EXPECT_EQ(run_shell(dir, "$PLOT CANT.DAT -o /dev/null").status, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  // A pipe is written only once its reader is there (one that nobody reads
  // is refused at once): the drawing is tried until the reader has come.
  const ShellRun piped = run_shell(
      dir, "cat pipe > copy & s=1; for i in $(seq 200); do "
           "$PLOT CANT.DAT -o pipe >/dev/null 2>&1 && { s=0; break; }; "
           "sleep 0.02; done; [ $s = 0 ] || kill $!; wait; exit $s");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_EQ(bytes_of(dir / "copy").rfind(kHead, 0), 0u);
  // A full device fails the write.
  const ShellRun full = run_shell(dir, "$PLOT CANT.DAT -o /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos);

  // Folders that cannot be written (the tests run as root, so through a
  // file that is not a folder, and into the kernel's own tree): status 1
  // before anything is printed.
  for (const char* place : {"CANT.DAT/x.svg", "/proc/x.svg", "/sys/x.svg"}) {
    const ShellRun r =
        run_shell(dir, std::string("$PLOT CANT.DAT -o ") + place);
    EXPECT_EQ(r.status, 1) << place;
    EXPECT_EQ(r.out, "") << place;
    EXPECT_NE(r.err.find(std::string("cannot write ") + place),
              std::string::npos)
        << r.err;
  }
}

// A beam of 10 simply supported, a uniform load of 1 from end i over a:
// the loaded length of a value without bound.
std::string long_load(const std::string& a) {
  return "1 2 1 0 1\n0 0 1  1 0 1\n1 2\n0 0  10 0\n1E6 1E4\n1 3 " + a + " 1\n";
}

// What the drawing shows, read back from the SVG.
struct Drawn {
  std::string svg;
  // The text of one panel's group.
  std::string panel(const std::string& id) const {
    const std::size_t from = svg.find("<g id=\"" + id + "\">");
    return svg.substr(from, svg.find("</g>\n<g id=", from + 1) - from);
  }
};
Drawn draw(const std::string& data) {
  const fs::path dir =
      fs::temp_directory_path() / ("plot_draw_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const ShellRun run = run_shell(dir, "$PLOT '" + data + "' -o -");
  fs::remove_all(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return {run.out};
}

// Every "x,y" pair of the points of the n-th element with class `cls`.
std::vector<std::array<double, 2>> points_of(const std::string& group,
                                             const std::string& cls, int n) {
  std::size_t at = 0;
  for (int k = 0; k <= n; ++k) {
    at = group.find("class=\"" + cls + "\"", at + 1);
    if (at == std::string::npos) return {};
  }
  const std::size_t open = group.rfind("points=\"", at) + 8;
  std::istringstream in(group.substr(open, group.find('"', open) - open));
  std::vector<std::array<double, 2>> out;
  double x, y;
  char comma;
  while (in >> x >> comma >> y) out.push_back({x, y});
  return out;
}

// The centres of the circles with class `cls`, in order.
std::vector<std::array<double, 2>> circles(const std::string& group,
                                           const std::string& cls) {
  std::vector<std::array<double, 2>> out;
  for (std::size_t at = group.find("<circle cx=\""); at != std::string::npos;
       at = group.find("<circle cx=\"", at + 1)) {
    const std::size_t end = group.find("/>", at);
    if (group.substr(at, end - at).find("class=\"" + cls + "\"") ==
        std::string::npos)
      continue;
    double x = 0, y = 0;
    std::sscanf(group.c_str() + at, "<circle cx=\"%lf\" cy=\"%lf\"", &x, &y);
    out.push_back({x, y});
  }
  return out;
}

// The places of the joints on the page, read from the ends of the member
// lines (end i, then end j, member by member), each place once.
std::vector<std::array<double, 2>> member_ends(const std::string& group) {
  std::vector<std::array<double, 2>> out;
  auto add = [&](double x, double y) {
    for (const auto& q : out)
      if (q[0] == x && q[1] == y) return;
    out.push_back({x, y});
  };
  for (std::size_t at = group.find("<line x1=\""); at != std::string::npos;
       at = group.find("<line x1=\"", at + 1)) {
    const std::size_t end = group.find("/>", at);
    if (group.substr(at, end - at).find("class=\"member\"") == std::string::npos)
      continue;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::sscanf(group.c_str() + at, "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"",
                &x1, &y1, &x2, &y2);
    add(x1, y1);
    add(x2, y2);
  }
  return out;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

// The n-th line of class `cls`: x1, y1, x2, y2.
std::array<double, 4> line_of(const std::string& group, const std::string& cls, int n) {
  std::array<double, 4> out{};
  std::size_t at = 0;
  for (int k = 0; k <= n; ++k) {
    at = group.find("class=\"" + cls + "\"", at + 1);
    if (at == std::string::npos) return out;
  }
  std::sscanf(group.c_str() + group.rfind("<line x1=", at),
              "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"", &out[0], &out[1],
              &out[2], &out[3]);
  return out;
}

TEST(Drawing, OpenCirclesStandExactlyAtTheHinges) {
  // Where each frame's codes make a hinge, by hand: in supports.dat joint 4
  // shares x and y with joint 3 (codes 3 3 1) and turns on its own, so
  // members 2 and 3 meet in a hinge at their place, the end j of member 2.
  // In pinned_column.dat joint 5 (2 2 1) is the column's top, turning free
  // of the beam that runs on over joint 2: the circle stands on the column
  // (member 3, end j), touching the dot of the beam's rigid joint (radius
  // 2.5; the circle's 3.5, half a pixel apart). The portals have none. The
  // dots: supports.dat at the clamp 1, the knee 2 and joint 5 of three
  // members, not at the pin 6 or the roller 7 under one member each;
  // pinned_column.dat at the beam's joint 2 and the clamp 4; the cut portal
  // at its 38 inner joints and 2 clamps, the bundled one at its 2 knees and
  // 2 clamps.
  struct Hinge {
    int member;  // 0-based, in the order of the data
    int end;     // 0 = i, 1 = j
    double off;  // px along the member from its end
  };
  struct Row {
    std::string data;
    std::vector<Hinge> hinges;
    std::size_t dots;
  } rows[] = {
      {PLOT_DATA "/supports.dat", {{1, 1, 0}}, 3},
      {PLOT_DATA "/pinned_column.dat", {{2, 1, 6.5}}, 2},
      {PLOT_DATA "/cut_portal.dat", {}, 40},
      {kPortal, {}, 4},
  };
  for (const Row& r : rows) {
    const Drawn d = draw(r.data);
    for (const char* id : {"frame", "axial", "shear", "moment"}) {
      const std::string panel = d.panel(id);
      const bool frame = std::string(id) == "frame";
      const auto drawn = circles(panel, "hinge");
      ASSERT_EQ(drawn.size(), r.hinges.size()) << r.data << " " << id;
      for (std::size_t k = 0; k < drawn.size(); ++k) {
        const Hinge& h = r.hinges[k];
        const auto l = line_of(panel, frame ? "member" : "ghost", h.member);
        const double x = h.end ? l[2] : l[0], y = h.end ? l[3] : l[1];
        const double dx = (h.end ? l[0] : l[2]) - x, dy = (h.end ? l[1] : l[3]) - y;
        const double length = std::hypot(dx, dy);
        const double tolerance = 0.11;  // the drawing's coordinates keep 0.1
        EXPECT_NEAR(drawn[k][0], x + h.off * dx / length, tolerance) << r.data << " " << id;
        EXPECT_NEAR(drawn[k][1], y + h.off * dy / length, tolerance) << r.data << " " << id;
      }
      EXPECT_EQ(circles(panel, "rigidjoint").size(), frame ? r.dots : 0u)
          << r.data << " " << id;
    }
  }
}

TEST(Drawing, RunsOfPiecesAreLabelledAsOneMember) {
  // The cut portal's two columns and beam, each cut into pieces of 0.5 m
  // joined by nothing else, read as the three members they make: N one
  // value a member, Q one value a column and the beam's two ends (its value
  // changes along it), M the four corners and the beam's largest (its ends
  // are the columns' tops). The values themselves: the browser test, by the
  // closed forms.
  const Drawn cut = draw(PLOT_DATA "/cut_portal.dat");
  EXPECT_EQ(count_of(cut.panel("axial"), "class=\"value\""), 3);
  EXPECT_EQ(count_of(cut.panel("shear"), "class=\"value\""), 4);
  EXPECT_EQ(count_of(cut.panel("moment"), "class=\"value\""), 5);
  for (const char* id : {"axial", "shear", "moment"})
    EXPECT_EQ(cut.panel(id).find(" left out"), std::string::npos) << id;
  // A hinge by linked codes carries N on: in supports.dat members 2 and 3
  // meet in one, with no load there, so the beam's N up to joint 5 is one
  // value, written once; with the two columns' that makes 3 values, as
  // member 5, on a roller free along it and loaded across, carries none.
  const Drawn hinged = draw(PLOT_DATA "/supports.dat");
  EXPECT_EQ(count_of(hinged.panel("axial"), "class=\"value\""), 3);
  // A simply supported beam of 6 in six pieces under w = 2: Q = +-wL/2 = 6
  // at its ends, and M's one value wL^2/8 = 9 at midspan, where two pieces
  // meet: the run's extreme, dotted, though no piece has one inside it.
  const Drawn beam = draw(PLOT_DATA "/cut_beam.dat");
  EXPECT_EQ(count_of(beam.panel("shear"), "class=\"value\""), 2);
  EXPECT_EQ(count_of(beam.panel("shear"), ">6.000<"), 1);
  EXPECT_EQ(count_of(beam.panel("shear"), ">-6.000<"), 1);
  EXPECT_EQ(count_of(beam.panel("moment"), "class=\"value\""), 1);
  EXPECT_EQ(count_of(beam.panel("moment"), ">9.000<"), 1);
  EXPECT_EQ(circles(beam.panel("moment"), "peak").size(), 1u);
}

TEST(Drawing, SettledSupportIsDrawnSettled) {
  // Two spans of 5 (EI = 1E4); the middle support settles by d = 0.01,
  // given as imposed end displacements of both members at joint 2. By hand
  // (symmetry: level over the middle support, M = 0 at the outer pins) each
  // span is v = -d (3x/(2L) - x^3/(2L^3)): -d at the settled support, -11d/16
  // at midspan, M = 3 EI d / L^2 = 12 over the middle support and the
  // reactions 3 EI d / L^3 = 2.4 at the ends.
  const Drawn d = draw(PLOT_DATA "/settled.dat");
  const std::string frame = d.panel("frame");
  EXPECT_NE(frame.find("the largest displacement, 1.000E-02,"), std::string::npos);
  const auto joints = member_ends(frame);
  ASSERT_EQ(joints.size(), 3u);
  // The largest displacement is drawn as a tenth of the frame's size.
  const double tenth = 0.1 * (joints[2][0] - joints[0][0]);
  const auto span1 = points_of(frame, "deformed", 0);
  const auto span2 = points_of(frame, "deformed", 1);
  ASSERT_EQ(span1.size(), 51u);  // both limits at each end, 48 steps
  ASSERT_EQ(span2.size(), 51u);
  const double tolerance = 0.11;  // the drawing's coordinates keep 0.1
  EXPECT_NEAR(span1.back()[0], joints[1][0], tolerance);
  EXPECT_NEAR(span1.back()[1], joints[1][1] + tenth, tolerance);
  EXPECT_NEAR(span2.front()[1], joints[1][1] + tenth, tolerance);
  EXPECT_NEAR(span1.front()[1], joints[0][1], tolerance);
  EXPECT_NEAR(span1[25][1], joints[0][1] + tenth * 11 / 16, tolerance);
  EXPECT_NEAR(span2[25][1], joints[0][1] + tenth * 11 / 16, tolerance);
  // The support keeps its symbol where the joint is, and the pin at the
  // beam's end stands upright.
  char at[64];
  std::snprintf(at, sizeof at, "translate(%.1f,%.1f) rotate(0.0)", joints[1][0],
                joints[1][1]);
  EXPECT_NE(frame.find(at), std::string::npos) << at;
  std::snprintf(at, sizeof at, "translate(%.1f,%.1f) rotate(0.0)", joints[0][0],
                joints[0][1]);
  EXPECT_NE(frame.find(at), std::string::npos) << at;
  // 12 over the middle support, shared by both members: written once.
  EXPECT_EQ(count_of(d.panel("moment"), ">12.000<"), 1);
  EXPECT_EQ(count_of(d.panel("shear"), ">2.400<"), 1);
  EXPECT_EQ(count_of(d.panel("shear"), ">-2.400<"), 1);
}

TEST(Drawing, NoiseIsNotDrawnAsAShape) {
  // Both ends clamped, the middle joint free, a temperature change on both
  // members: nothing moves (by symmetry and the clamps), the analysis leaves
  // rounding of some 1E-27 at the middle joint.
  const Drawn clamped = draw(PLOT_DATA "/hot_clamped.dat");
  const std::string frame = clamped.panel("frame");
  EXPECT_EQ(frame.find("class=\"deformed\""), std::string::npos);
  EXPECT_NE(frame.find("Nothing moves beyond rounding"), std::string::npos);
  // No hinge anywhere: the middle joint joins its members rigidly, and so
  // does each clamp its member to the ground.
  EXPECT_EQ(circles(frame, "hinge").size(), 0u);
  EXPECT_EQ(circles(frame, "rigidjoint").size(), 3u);
  // N = -alpha EA T0 = -1.2E-5 x 2E5 x 5 = -12 and M = EI alpha (T1 - T2)/h
  // = 3E3 x 1.2E-5 x 30 / 0.5 = 2.16 are real, held by the clamps.
  EXPECT_NE(clamped.panel("axial").find(">-12.000<"), std::string::npos);
  EXPECT_NE(clamped.panel("moment").find(">2.160<"), std::string::npos);

  // A cantilever under a gradient bends freely and carries nothing: its
  // tip moves (alpha (T1 - T2)/h L^2/2 = 5.76E-3), N, Q and M are rounding.
  // The same inclined at 4 to 3 (L = 5, alpha (T1 - T2)/h L^2/2 = 1.2E-2):
  // pframe leaves it a shear of 1.3E-04 and a moment of 6.7E-04 (printed
  // -.001), rounding of its axial stiffness times displacements of 1E-02,
  // which the double-precision solution finds to be 0.
  const Drawn hot = draw(PLOT_DATA "/hot_cantilever.dat");
  const Drawn inclined = draw(PLOT_DATA "/hot_inclined.dat");
  EXPECT_NE(hot.panel("frame").find("the largest displacement, 5.760E-03,"),
            std::string::npos);
  EXPECT_NE(
      inclined.panel("frame").find("the largest displacement, 1.200E-02,"),
      std::string::npos);
  for (const Drawn* free : {&hot, &inclined})
    for (const char* id : {"axial", "shear", "moment"}) {
      const std::string panel = free->panel(id);
      EXPECT_EQ(panel.find("<polygon"), std::string::npos) << id;
      EXPECT_NE(panel.find("zero along every member"), std::string::npos)
          << id;
    }
}

TEST(Drawing, AxialLoadsAloneAtTheLongestScale) {
  // Pinned at 1, on rollers at 2, L = 6, EA = 1E6: 10 at a = 2 and 1 per
  // unit over the whole length, both towards end j. By hand N = 16 - x
  // before the point force and 6 - x after it; the roller moves by the area
  // of N over EA, (16 + 14)/2 x 2 + 4 x 4/2 = 38 over 1E6. Drawn as a tenth
  // of the frame's size that is x 1.579E+04, and the note still fits its
  // panel (the browser test measures it).
  const Drawn d = draw(PLOT_DATA "/axial.dat");
  EXPECT_NE(d.panel("frame").find(
                "x 1.579E+04: the largest displacement, 3.800E-05, is 1/10 "
                "of the frame size"),
            std::string::npos);
  // Both sides of the jump at the point force: 16 - 2 = 14 and 14 - 10 = 4.
  for (const char* value : {">16.000<", ">14.000<", ">4.000<"})
    EXPECT_NE(d.panel("axial").find(value), std::string::npos) << value;
  for (const char* id : {"shear", "moment"})
    EXPECT_NE(d.panel(id).find("zero along every member"), std::string::npos)
        << id;
}

TEST(Drawing, SupportsOfAnInclinedBeamStandUpright) {
  // The beam rises at 3 to 4, so at its head it leaves the pin 53 degrees
  // off straight down, clear of the pin's hatch (45 degrees off, 22.6 from
  // the joint): both supports stand upright, none hangs from above. The
  // load is across the beam, so by hand the moment is wL^2/8 = 6.25.
  const Drawn d = draw(PLOT_DATA "/inclined.dat");
  const std::string frame = d.panel("frame");
  const auto joints = member_ends(frame);
  ASSERT_EQ(joints.size(), 2u);
  for (const auto& j : joints) {
    char at[64];
    std::snprintf(at, sizeof at, "translate(%.1f,%.1f) rotate(0.0)", j[0], j[1]);
    EXPECT_NE(frame.find(at), std::string::npos) << at;
  }
  EXPECT_NE(d.panel("moment").find(">6.250<"), std::string::npos);
}

TEST(Drawing, ValuesHaveTheDigitsOfTheTables) {
  // The README's cantilever in N and mm: by statics Q = 20000 and the wall's
  // moment PL = 1.2E8. pframe's tables show 7 significant digits of a REAL,
  // so its shear prints as 20000.000 although the float next to 20000 holds
  // 20000.001953125; the drawing writes the same digits (and the moment,
  // which the table's field cannot hold, with 7 of them).
  const Drawn d = draw(PLOT_DATA "/millimetres.dat");
  EXPECT_NE(d.panel("shear").find(">20000.000<"), std::string::npos);
  EXPECT_EQ(d.panel("shear").find(">20000.002<"), std::string::npos);
  EXPECT_NE(d.panel("moment").find(">120000000.000<"), std::string::npos);
}

TEST(Drawing, BothSidesOfAJumpAreWritten) {
  // By statics R1 = (10 x 4 + 12 x 3)/6 = 12.667 and R2 = 22 - R1 = 9.333;
  // the shear is 12.667 - 2 x 2 = 8.667 just before the point force and
  // 8.667 - 10 = -1.333 just after it, neither an extreme of Q; the moment
  // under the force is 12.667 x 2 - 2 x 2^2/2 = 21.333.
  const Drawn d = draw(PLOT_DATA "/jumps.dat");
  for (const char* value : {">12.667<", ">8.667<", ">-1.333<", ">-9.333<"})
    EXPECT_EQ(count_of(d.panel("shear"), value), 1) << value;
  EXPECT_EQ(count_of(d.panel("moment"), ">21.333<"), 1);
  // The portal's column: QI = -7.652 in the golden table, the force -10 at
  // a = 2 makes it -17.652 and the force 4 at a = 3 -13.652 (QJ). The
  // stretch between the two is one value, written once, not at each side.
  const Drawn portal = draw(kPortal);
  EXPECT_EQ(count_of(portal.panel("shear"), ">-17.652<"), 1);
}

// Two ties to one joint at one place: each label says whose tie it is.
TEST(Drawing, ATiesLabelNamesBothJoints) {
  // Joints 4 and 5 have codes 3 3 1: x and y are joint 3's.
  const std::string frame = draw(PLOT_DATA "/hinge3.dat").panel("frame");
  EXPECT_EQ(count_of(frame, "class=\"tielabel\">4: x y tied to 3<"), 1);
  EXPECT_EQ(count_of(frame, "class=\"tielabel\">5: x y tied to 3<"), 1);
  EXPECT_EQ(count_of(frame, "class=\"tielabel\">"), 2);
}

// Every test frame, the largest model's frame of the benchmarks and a load
// reaching 1E9 past its member drawn within the bound its size sets.
TEST(Drawing, EveryDrawingKeepsWithinItsFramesBound) {
  std::vector<std::string> files{kCantilever, kPortal,
                                 PLOT_GOLDEN "/../../bench/models/FRAME40.DAT"};
  for (const auto& e : fs::directory_iterator(PLOT_DATA)) files.push_back(e.path().string());
  const fs::path dir = fs::temp_directory_path() / ("plot_bound_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "LONG.DAT", std::ios::binary) << long_load("1E9");
  files.push_back((dir / "LONG.DAT").string());
  for (const std::string& file : files) {
    const audit::Analysis a = audit::analyse(file, -1);
    if (a.status != 0) continue;  // the faulted frames of the tests' data
    const Findings f = examine(a);
    if (!f.errors.empty()) continue;
    const std::string svg = drawing_of(file, a, f, {});
    EXPECT_LE(svg.size(), drawing_bound(a.frame)) << file;
  }
  fs::remove_all(dir);
}

// The printed words on a full device, closed, or a pipe whose reader has
// gone: lost, so the status says failure (1) and one line on standard error
// says why; a reader gone ends the program by SIGPIPE, silently, as it ends
// programs that do not catch it. The diagram is written all the same.
TEST_F(CommandLine, WordsThatCannotBeWrittenFail) {
  using child_process::Stream;
  const std::string full =
      "pframe-plot: cannot write the standard output: No space left on "
      "device\n";
  struct Row {
    std::vector<std::string> words;
    child_process::Options streams;
    int status;  // -1: killed by SIGPIPE
    std::string err;  // "*": not caught
    bool drawn;       // CANT.svg is written
  } rows[] = {
      {{"CANT.DAT"}, {Stream::kFull}, 1, full, true},
      {{"CANT.DAT"},
       {Stream::kClosed},
       1,
       "pframe-plot: cannot write the standard output: Bad file "
       "descriptor\n",
       true},
      {{"CANT.DAT"}, {Stream::kReaderGone}, -1, "", true},
      {{"NONE.DAT"}, {Stream::kFull}, 1, full, false},
      {{"--help"}, {Stream::kFull}, 1, full, false},
      {{"--version"}, {Stream::kFull}, 1, full, false},
      // With -o - the words go to standard error, which cannot say so.
      {{"CANT.DAT", "-o", "-"}, {Stream::kCaught, Stream::kFull}, 1, "*",
       false},
      // The references: the words written.
      {{"CANT.DAT"}, {}, 0, "", true},
      {{"--", "CANT.DAT"}, {}, 0, "", true},
  };
  for (const Row& r : rows) {
    fs::remove(dir / "CANT.svg");
    const child_process::Result run =
        child_process::run(PLOT_BINARY, r.words, dir.string(), "", r.streams);
    const std::string what = r.words[0] + " " + std::to_string(int(r.streams.out));
    if (r.status < 0) {
      EXPECT_FALSE(run.exited) << what;
      EXPECT_EQ(run.signal, SIGPIPE) << what;
    } else {
      EXPECT_TRUE(run.exited) << what << ": signal " << run.signal;
      EXPECT_EQ(run.status, r.status) << what;
    }
    if (r.err != "*") {
      EXPECT_EQ(run.err, r.err) << what;
    }
    EXPECT_EQ(fs::exists(dir / "CANT.svg"), r.drawn) << what;
    if (r.drawn) {
      EXPECT_EQ(bytes_of(dir / "CANT.svg").rfind(kHead, 0), 0u) << what;
    }
  }
  // -- ends the options: -o after it is the data file's name.
  const child_process::Result named =
      child_process::run(PLOT_BINARY, {"--", "-o"}, dir.string(), "");
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.out.find("File not found error in file -o"),
            std::string::npos)
      << named.out;
}

// A device or a named pipe as the data file gets pframe's own answer, with
// its code: /dev/null and a pipe that nobody writes read as empty, 1298,
// without waiting. The analysis and the checks read a file more than once,
// so such a file is not drawn, and nothing is written.
TEST_F(CommandLine, DevicesAndPipesGetPframesAnswer) {
  ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0600), 0);
  const std::vector<std::string> before = listing(dir);
  for (const std::string& data : {std::string("/dev/null"), std::string("PIPE")}) {
    const child_process::Result pframe = child_process::run(
        PFRAME_BINARY, {}, dir.string(), data + "\r\nR.OUT\r\n");
    EXPECT_EQ(pframe.status, 1) << data;
    EXPECT_NE(pframe.out.find("? Error: Operation error in file " + data +
                              "\r\n  Error Code 1298, Status  0003\r\n"),
              std::string::npos)
        << pframe.out;
    fs::remove(dir / "R.OUT");
    const child_process::Result plot =
        child_process::run(PLOT_BINARY, {data}, dir.string(), "");
    EXPECT_TRUE(plot.exited) << data;
    EXPECT_EQ(plot.status, 1) << data;
    EXPECT_EQ(plot.out, data +
                            ": error: cannot check the data file: not a "
                            "plain file (pframe: Operation error) [1298]\n");
    EXPECT_EQ(plot.err, "") << data;
  }
  EXPECT_FALSE(fs::exists("/dev/null.svg"));
  EXPECT_EQ(listing(dir), before);
}

TEST_F(CommandLine, HelpGivesEveryExitStatus) {
  const InProcess run = plot_in(dir, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, help_text());
  for (const char* line :
       {"\n  0  the diagram is written\n", "\n  1  the data could not be analysed",
        "\n  2  a usage error, or OUT.svg exists and is not an earlier drawing"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
}


// What is drawn of a load lies on its member, however far the data puts
// it: a loaded length of 1E7 on a member of 10 once drew an arrow every
// 16 px over 1E7 (2.7 GB), and a count beyond int's range was undefined.
TEST_F(CommandLine, ALoadFarBeyondItsMemberIsDrawnOnIt) {
  struct Row {
    const char* a;
    int arrows;        // "load thin" arrows drawn
    const char* note;  // beside the mark at the end it passes
  } rows[] = {
      // The member spans x = 105 .. 520 of the frame panel (a 415 px beam):
      // one arrow every 16 px from end i to end j is 415 / 16 = 25.9, that
      // is 25 steps and 26 arrows.
      {"1E7", 26, "a = 1e+07 &gt; L"},
      {"1E9", 26, "a = 1e+09 &gt; L"},
      // Before end i: nothing of it lies on the member, the row shrinks to
      // its two end arrows at end i.
      {"-1E6", 2, "a = -1e+06 &lt; 0"},
  };
  for (const Row& r : rows) {
    std::ofstream(dir / "LONG.DAT", std::ios::binary) << long_load(r.a);
    const auto start = std::chrono::steady_clock::now();
    const ShellRun run = run_shell(dir, "$PLOT LONG.DAT -o -");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.status, 0) << r.a << ": " << run.err;
    EXPECT_LT(took.count(), 1.0) << r.a;
    EXPECT_LT(run.out.size(), 1000000u) << r.a;
    const Drawn d{run.out};
    const std::string frame = d.panel("frame");
    const auto joints = member_ends(frame);
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_DOUBLE_EQ(joints[1][0] - joints[0][0], 415.0);
    EXPECT_EQ(count_of(frame, "class=\"load thin\" marker-end"), r.arrows) << r.a;
    EXPECT_EQ(count_of(frame, "class=\"beyond\""), 1) << r.a;
    EXPECT_NE(frame.find(std::string("class=\"beyondnote\">") + r.note), std::string::npos)
        << r.a;
  }
}

// The checker's doubts about a file that is drawn: printed before the
// report, as pframe-check writes them, and in red over the panels.
TEST_F(CommandLine, TheCheckersWarningsArePrintedAndDrawn) {
  std::ofstream(dir / "LONG.DAT", std::ios::binary) << long_load("1E7");
  const InProcess run = plot_in(dir, {"LONG.DAT"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The loaded length stands on line 6 at column 5.
  const std::string finding =
      "LONG.DAT:6:5: warning: member-load record 1: the loaded length a = '1E7' is "
      "beyond the length of member 1, L = 10";
  const std::size_t at = run.out.find(finding);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[position-outside-member]\n", at), std::string::npos);
  EXPECT_LT(at, run.out.find("Support reactions"));
  const std::string svg = bytes_of(dir / "LONG.svg");
  const std::string drawn =
      "class=\"warning\">WARNING (line 6, column 5): member-load record 1: the loaded length";
  const std::size_t line = svg.find(drawn);
  ASSERT_NE(line, std::string::npos) << svg.substr(0, 3000);
  // Above the first panel, and red.
  double y = 0, top = 0;
  std::sscanf(svg.c_str() + svg.rfind("<text x=\"", line), "<text x=\"%*[^\"]\" y=\"%lf\"", &y);
  const std::size_t panel = svg.find("class=\"panel\"");
  std::sscanf(svg.c_str() + svg.rfind("<rect", panel), "<rect x=\"%*[^\"]\" y=\"%lf\"", &top);
  EXPECT_GT(top, 0);
  EXPECT_LT(y, top);
  EXPECT_NE(svg.find(".warning { fill: #c00;"), std::string::npos);
  // A sound frame has nothing in red.
  EXPECT_EQ(plot_in(dir, {"CANT.DAT"}).status, 0);
  EXPECT_EQ(bytes_of(dir / "CANT.svg").find("class=\"warning\">"), std::string::npos);
}

// The hidden file beside the output has a short name of its own: a data
// file whose name takes 250 of the 255 bytes a name may have is drawn.
TEST_F(CommandLine, ALongNameIsDrawn) {
  const std::string stem(246, 'f');
  fs::copy_file(kCantilever, dir / (stem + ".DAT"));
  const ShellRun run = run_shell(dir, "$PLOT " + stem + ".DAT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(bytes_of(dir / (stem + ".svg")).rfind(kHead, 0), 0u);
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"CANT.DAT", stem + ".DAT", stem + ".svg"}));
}

// No file lost to a race: a file that takes the output's place while the
// drawing is made (the hook holds the drawing between the check and the
// move) is kept, and nothing is left beside it.
TEST_F(CommandLine, AFileThatAppearsDuringTheDrawingIsKept) {
  const std::string drawing = drawing_head() + "<svg/>\n", theirs = "someone else's\n";
  enum class Before { kNothing, kDrawing };
  enum class During { kNothing, kWritten, kDrawn, kRemoved };
  struct Row {
    Before before;
    During during;
    bool written;        // the drawing moves into place
    const char* reason;  // why not
  } rows[] = {
      {Before::kNothing, During::kNothing, true, ""},
      {Before::kNothing, During::kWritten, false, "a file appeared there"},
      // Even an earlier drawing: it was not there at the check.
      {Before::kNothing, During::kDrawn, false, "a file appeared there"},
      {Before::kDrawing, During::kNothing, true, ""},
      {Before::kDrawing, During::kWritten, false, "no longer a drawing of pframe-plot"},
      {Before::kDrawing, During::kDrawn, true, ""},
      {Before::kDrawing, During::kRemoved, true, ""},
  };
  const fs::path out = dir / "race.svg";
  for (const Row& r : rows) {
    const std::string what = std::to_string(int(r.before)) + "/" + std::to_string(int(r.during));
    fs::remove(out);
    if (r.before == Before::kDrawing) std::ofstream(out, std::ios::binary) << drawing;
    std::string message;
    Output output;
    ASSERT_EQ(output.open(out.string(), (dir / "CANT.DAT").string(), message),
              Output::Verdict::kReady)
        << what << ": " << message;
    std::string there;  // what stands at the output before the move
    output.pause_before_move([&] {
      if (r.during == During::kRemoved) fs::remove(out);
      if (r.during == During::kWritten || r.during == During::kDrawn) {
        there = r.during == During::kWritten ? theirs : drawing + "<!-- older -->\n";
        std::ofstream(out, std::ios::binary | std::ios::trunc) << there;
      }
    });
    const std::string text = drawing + "<!-- new -->\n";
    EXPECT_EQ(output.write(text, message), r.written) << what << ": " << message;
    EXPECT_EQ(bytes_of(out), r.written ? text : there) << what;
    if (!r.written) {
      EXPECT_NE(message.find(r.reason), std::string::npos) << what << ": " << message;
      EXPECT_NE(message.find("it is left as it is"), std::string::npos) << message;
    }
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"CANT.DAT", "race.svg"})) << what;
  }
}

}  // namespace
}  // namespace plot
