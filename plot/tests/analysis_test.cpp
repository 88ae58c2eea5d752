// The companion on whole data files: the analysis program's run captured,
// reactions and equilibrium against hand calculation, the double-precision
// check, faults, and the command line of the built program.
#include "audit/analysis.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot/report.h"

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
  EXPECT_LT(f.precision.displacements, 1e-5);
  EXPECT_LT(f.precision.end_forces, 1e-5);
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
}

TEST(Analysis, PortalExtraDataAndDoubleSolve) {
  const Analysis a = analyse_catching(kPortal).analysis;
  ASSERT_EQ(a.status, 0);
  // Records 7 and 8 of member 3 with the groups after the member loads.
  const MemberLoad& imposed = a.frame.member_loads[6];
  const MemberLoad& thermal = a.frame.member_loads[7];
  ASSERT_EQ(imposed.type, kImposed);
  ASSERT_EQ(thermal.type, kThermal);
  const Six d{0.001, 0, 0, 0, -0.002, 0.0005};
  for (int k = 0; k < 6; ++k)
    EXPECT_FLOAT_EQ(static_cast<float>(imposed.imposed[k]),
                    static_cast<float>(d[k]));
  EXPECT_EQ(thermal.t1, 20);
  EXPECT_EQ(thermal.t2, -10);
  EXPECT_EQ(thermal.t0, 5);
  // The independent double-precision solution reproduces the golden table
  // (itself checked against an independent double-precision solution).
  const Solution s = solve(a.frame);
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
  EXPECT_GT(f.precision.displacements, kPrecisionTolerance);
  ASSERT_FALSE(f.warnings.empty());
  EXPECT_NE(report_text(f).find("WARNING: single precision has lost digits"),
            std::string::npos);
  // The double solution is the closed form of the cantilever: a unit force
  // down at the tip of a member at 3:4, transverse share 0.6 gives 0.6 L^3/3EI.
  const Solution s = solve(a.frame);
  const double transverse = 0.6 * 125 / 300, axial = 0.8 * 5 / 1e7;
  EXPECT_NEAR(s.displacement[1][0], transverse * 0.8 - axial * 0.6, 1e-10);
}

TEST(Analysis, FaultsGiveTheReport) {
  // A missing file, a bad value, and a member with EI = 0 whose transverse
  // equation has a zero pivot (0/0 on the unloaded rotation).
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
ChildRun run_plot(const fs::path& dir, const std::string& words) {
  const std::string command =
      "cd '" + dir.string() + "' && '" PLOT_BINARY "' " + words + " 2>&1";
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

TEST_F(CommandLine, OptionsAndUsage) {
  struct Row {
    const char* words;
    int status;
    const char* expected;
  } rows[] = {
      {"--help", 0, "Usage: pframe-plot DATAFILE [-o OUT.svg]"},
      {"--version", 0, "pframe-plot 1."},
      {"", 2, "no data file"},
      {"--colour CANT.DAT", 2, "unknown option --colour"},
      {"CANT.DAT -o", 2, "-o needs a file name"},
      {"CANT.DAT OTHER.DAT", 2, "more than one data file"},
      {"CANT.DAT -o no/such/folder/x.svg", 1,
       "cannot write no/such/folder/x.svg"},
  };
  for (const Row& r : rows) {
    const ChildRun run = run_plot(dir, r.words);
    EXPECT_EQ(run.status, r.status) << r.words;
    EXPECT_NE(run.out.find(r.expected), std::string::npos)
        << r.words << ": " << run.out;
  }
}

TEST_F(CommandLine, DrawsNextToTheData) {
  const ChildRun run = run_plot(dir, "CANT.DAT");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::exists(dir / "CANT.svg"));
  EXPECT_NE(run.out.find("Diagram written to CANT.svg"), std::string::npos)
      << run.out;
  // Nothing of the analysis program's console trace or result file.
  EXPECT_EQ(run.out.find("K(N)="), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "CANT.OUT"));
}

TEST_F(CommandLine, BadDataGetsTheAnalysisProgramsReport) {
  std::ofstream(dir / "BAD.DAT", std::ios::binary)
      << "1 2 0 1 0\r\n0 0 0  1 1 1\r\n1 2\r\n0 0  4 x\r\n";
  const ChildRun plot = run_plot(dir, "BAD.DAT -o BAD.svg");
  EXPECT_EQ(plot.status, 1);
  EXPECT_FALSE(fs::exists(dir / "BAD.svg"));
  // The analysis program itself, on the same file, typed names.
  const std::string command =
      "cd '" + dir.string() +
      "' && printf 'BAD.DAT\\r\\nBAD.OUT\\r\\n' | '" PFRAME_BINARY "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string console;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    console.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
  ASSERT_NE(console_report(console), "");
  EXPECT_EQ(console_report(plot.out), console_report(console));
}

}  // namespace
}  // namespace plot
