// pframe-model through the whole route: a model file read, its frame and
// records made, the data files written and solved by pframe's own run (the
// checker's silent analysis, which is pframe's reader and phases), and the
// results found again by name. Expected values are closed forms worked by
// hand beside each test; none is taken from a run of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string_view>

#include "driver/phases.h"
#include "model/store.h"
#include "modeller/build.h"
#include "modeller/cli.h"
#include "modeller/from_data.h"
#include "modeller/model.h"
#include "modeller/rules.h"
#include "modeller/write.h"
#include "recio/recio.h"
#include "rules/check.h"
#include "tests/harness.h"

namespace {

using modeller::Built;
using modeller::ModelReading;

std::string fresh_folder() {
  std::string pattern = ::testing::TempDir() + "modeller-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string findings_text(const std::string& path, const std::vector<audit::Finding>& list) {
  std::string out;
  for (const audit::Finding& f : list) out += audit::finding_line(path, f);
  return out;
}

// A model through to pframe's results, case by case.
struct Route {
  ModelReading reading;
  Built built;
  std::vector<std::string> files;  // the data files written
  std::vector<audit::FileCheck> checks;

  const audit::Analysis& result(std::size_t c) const { return checks[c].analysis; }
  // pframe's number of a member's piece, by the member's name.
  int member(const std::string& name, std::size_t piece = 0) const {
    for (const auto& e : built.names.members)
      if (e.name == name) return e.numbers.at(piece);
    ADD_FAILURE() << "no member " << name;
    return 1;
  }
  int joint(const std::string& name) const {
    for (const auto& e : built.names.joints)
      if (e.name == name) return e.numbers.at(0);
    ADD_FAILURE() << "no joint " << name;
    return 1;
  }
  // NI, QI, MI, NJ, QJ, MJ of a member's piece in case c, as pframe prints them.
  audit::Six forces(const std::string& name, std::size_t piece = 0, std::size_t c = 0) const {
    return result(c).printed.at(static_cast<std::size_t>(member(name, piece) - 1));
  }
};

Route through(const std::string& text, const std::string& name = "model.frame") {
  Route r;
  r.reading = modeller::read_model(text);
  EXPECT_FALSE(r.reading.has_errors()) << findings_text(name, r.reading.findings);
  if (r.reading.has_errors()) return r;
  r.built = modeller::build(r.reading.model);
  EXPECT_TRUE(r.built.ok()) << findings_text(name, r.built.findings);
  if (!r.built.ok()) return r;
  const std::string folder = fresh_folder();
  for (std::size_t c = 0; c < r.reading.model.cases.size(); ++c) {
    const std::string path = folder + "/" + r.reading.model.cases[c].name + ".dat";
    put(path, modeller::data_file_text(r.reading.model, r.built, c, name));
    r.files.push_back(path);
    r.checks.push_back(audit::check_file(path));
    // Slender random frames may be near buckling: that warning is about the
    // structure, and every other finding is a fault of the file written.
    std::vector<audit::Finding> slips;
    for (const audit::Finding& f : r.checks.back().findings)
      if (!f.is(audit::RuleId::kNearBuckling)) slips.push_back(f);
    EXPECT_TRUE(slips.empty()) << findings_text(path, slips);
    EXPECT_EQ(r.checks.back().analysis.status, 0) << r.checks.back().analysis.message;
  }
  return r;
}

// A printed end force against a closed form: pframe prints three decimals
// of single-precision values.
void expect_force(double printed, double expected, const char* what) {
  EXPECT_NEAR(printed, expected, 2e-3 + 2e-5 * std::fabs(expected)) << what;
}

// Steel in kN and m; a rectangle 0.3 by 0.5: A = 0.15, I = 0.3 * 0.5^3 / 12
// = 3.125E-3, so EA = 3E7 and EI = 6.25E5.
const char kMaterials[] =
    "units kN m\n"
    "material steel E 2E8 alpha 1E-5 weight 80\n"
    "section r steel rectangle 0.3 0.5\n";

// ---------------------------------------------------------------------------
// Closed forms through the whole route.

// A three-hinged portal, span L = 6, height h = 4, pinned feet, the crown
// hinge made by the model, under w = 10 on the beam. Statics alone: V =
// wL/2 = 30 at each foot, H = wL^2/(8h) = 11.25, knee moment H h = 45, the
// crown and the feet free of moment. Once with a hinge at the joint of a
// cut, once with the hinge at the end of one of two beam members.
TEST(ClosedForm, ThreeHingedPortal) {
  const std::string feet =
      "joint A 0 0\njoint B 0 4\njoint D 6 4\njoint E 6 0\n"
      "member AB A B r\nmember ED E D r\nsupport A E pinned\n";
  const std::string variants[] = {
      "member BD B D r\ncut BD 3\nhinge BD_1\ncase W\nuniform BD global 0 -10\n",
      "joint C 3 4\nmember BC B C r\nmember CD C D r\nhinge BC j\n"
      "case W\nuniform BC global 0 -10\nuniform CD global 0 -10\n",
  };
  for (const std::string& beam : variants) {
    const Route r = through(kMaterials + feet + beam);
    if (r.checks.empty()) continue;
    const audit::Six ab = r.forces("AB");
    expect_force(ab[0], -30, "NI of a column: compression wL/2");
    expect_force(std::fabs(ab[1]), 11.25, "QI: H = wL^2/(8h)");
    expect_force(ab[2], 0, "MI at the pinned foot");
    expect_force(std::fabs(ab[5]), 45, "MJ at the knee: H h");
    const bool cut = beam.find("cut") != std::string::npos;
    const audit::Six crown = r.forces(cut ? "BD" : "BC", 0);
    expect_force(crown[5], 0, "moment at the crown hinge");
    expect_force(std::fabs(crown[2]), 45, "moment at the knee, beam side");
    // Two joints at the crown: the place and the hinged end's own, tied.
    EXPECT_EQ(r.built.joints.size(), 6u);
  }
}

// A rafter from (0, 0) to (8, 3) on a pin and a roller along x, under snow
// w = 2 per metre of plan, cut at its middle: the middle moment is wL^2/8
// of the plan span L = 8, 16, whatever the slope; the feet carry wL/2 = 8
// each, vertically.
TEST(ClosedForm, RafterUnderSnowPerPlanLength) {
  const double length = std::hypot(8.0, 3.0);
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 8 3\nmember R A B r\n"
                          "support A pinned\nsupport B roller x\n"
                          "cut R " +
                          std::to_string(length / 2) + "\ncase S snow\nuniform R projected 0 -2\n");
  if (r.checks.empty()) return;
  const audit::Six left = r.forces("R", 0);
  expect_force(std::fabs(left[5]), 16, "wL^2/8 of the plan span");
  expect_force(std::fabs(r.forces("R", 1)[2]), 16, "the same from the other piece");
  // The vertical reaction at A: the transverse and axial end forces give
  // N sin + Q cos = wL/2 (end i's forces in global y).
  const double c = 8 / length, s = 3 / length;
  expect_force(left[1] * c - left[0] * s, 8, "vertical reaction wL/2");
}

// A cantilever from (0, 0), fixed, to (3, 4), free, under its own weight:
// w = 80 * 0.15 = 12 per length, L = 5, cos 0.6, sin 0.8. Along the member
// w sin L = 48 (compression: NI = -48), across it w cos L = 36 (QI = 36)
// and MI = -w cos L^2 / 2 = -90 at the clamp.
TEST(ClosedForm, SlopingSelfWeightSplitIntoAxialAndTransverse) {
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 3 4\nmember C A B r\nsupport A fixed\n"
                          "case SW\nselfweight\n");
  if (r.checks.empty()) return;
  const audit::Six f = r.forces("C");
  expect_force(f[0], -48, "NI = -w sin L");
  expect_force(f[1], 36, "QI = w cos L");
  expect_force(f[2], -90, "MI = -w cos L^2/2");
  for (int k = 3; k < 6; ++k) expect_force(f[static_cast<std::size_t>(k)], 0, "free end");
}

// A beam clamped at both ends, L = 6, 20 degrees on its lower face and -10
// on its upper (T0 = 5 at the axis): M = EI alpha (T1 - T2) / h =
// 6.25E5 * 1E-5 * 30 / 0.5 = 375 along it, with h the rectangle's depth;
// N = -EA alpha T0 = -3E7 * 1E-5 * 5 = -1500; no shear.
TEST(ClosedForm, ClampedBeamUnderTemperatureGradient) {
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 6 0\nmember T A B r\nsupport A B fixed\n"
                          "case H\ntemperature T faces 20 -10\n");
  if (r.checks.empty()) return;
  const audit::Six f = r.forces("T");
  expect_force(std::fabs(f[2]), 375, "MI");
  expect_force(std::fabs(f[5]), 375, "MJ");
  expect_force(f[2] + f[5], 0, "one moment along the beam");
  expect_force(f[0], -1500, "NI");
  expect_force(f[1], 0, "QI");
}

// A propped cantilever, L = 5, clamped at A, its prop at B settling by
// 0.01: the prop's reaction falls by 3 EI d / L^3 = 3 * 6.25E5 * 0.01 / 125
// = 150 and the clamp takes 3 EI d / L^2 = 750; no moment at the prop.
TEST(ClosedForm, ProppedCantileverWithSettlement) {
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 5 0\nmember P A B r\n"
                          "support A fixed\nsupport B roller x\n"
                          "case D\nsettlement B 0 -0.01\n");
  if (r.checks.empty()) return;
  const audit::Six f = r.forces("P");
  expect_force(std::fabs(f[4]), 150, "QJ: 3EId/L^3");
  expect_force(std::fabs(f[1]), 150, "QI");
  expect_force(std::fabs(f[2]), 750, "MI: 3EId/L^2");
  expect_force(f[5], 0, "MJ at the prop");
}

// Loads that the model splits between pieces or turns: a point force given
// globally on a member at 45 degrees, and a uniform load from 1 to 4 on a
// beam cut at 2.5. Simply supported span 5 (pin, roller): the reactions of
// the stretch, wl (L - xbar) / L with w = 3, l = 3, xbar = 2.5, are 4.5
// each; the middle moment 4.5 * 2.5 - 3 * 1.5^2 / 2 = 7.875.
TEST(ClosedForm, LoadsSplitAtCuts) {
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 5 0\nmember P A B r\ncut P 2.5\n"
                          "support A pinned\nsupport B roller x\n"
                          "case U\nuniform P from 1 to 4 local 0 -3\n");
  if (r.checks.empty()) return;
  expect_force(r.forces("P", 0)[1], 4.5, "QI: the left reaction");
  expect_force(std::fabs(r.forces("P", 0)[5]), 7.875, "the middle moment");
  // A force of 10 straight down at the middle of a member from (0,0) to
  // (4,4), pinned and rolling along x at its feet: 5 up at each end, the
  // middle moment 5 * 2 = 10 (lever: the plan distance 2).
  const Route q = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 4 4\nmember Q A B r\n"
                          "support A pinned\nsupport B roller x\n"
                          "case F\npoint Q at " +
                          std::to_string(std::sqrt(32.0) / 2) + " global 0 -10\n");
  if (q.checks.empty()) return;
  const audit::Six f = q.forces("Q");
  const double h = std::sqrt(0.5);
  expect_force(f[1] * h - f[0] * h, 5, "vertical reaction at A");
}

// A load rising from 0 at end i to q = 6 at end j of a simply supported
// span L = 6, the beam cut at 3: the reactions are qL/6 = 6 and qL/3 = 12,
// the moment at the cut 6 * 3 less the load up to it (intensity 3 there,
// 4.5 in all, acting 1 before the cut): 18 - 4.5 = 13.5. And a
// member hinged at its end on a fixed support is simply supported there:
// under w = 6 over L = 5, QI = wL/2 = 15, no moment at either end.
TEST(ClosedForm, RisingLoadAcrossACutAndAHingeOnAFixedSupport) {
  const Route r = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 6 0\nmember P A B r\ncut P 3\n"
                          "support A pinned\nsupport B roller x\n"
                          "case R\nrising P to 6 -6\n");
  if (r.checks.empty()) return;
  expect_force(r.forces("P", 0)[1], 6, "QI: qL/6");
  expect_force(r.forces("P", 1)[4], -12, "QJ: qL/3 up, printed as minus the force on end j");
  expect_force(std::fabs(r.forces("P", 0)[5]), 13.5, "the moment at the cut");
  const Route h = through(std::string(kMaterials) +
                          "joint A 0 0\njoint B 5 0\nmember P A B r\n"
                          "support A fixed\nsupport B roller x\nhinge P i\n"
                          "case U\nuniform P global 0 -6\n");
  if (h.checks.empty()) return;
  const audit::Six f = h.forces("P");
  expect_force(f[1], 15, "QI = wL/2");
  expect_force(f[2], 0, "MI at the hinge");
  expect_force(f[5], 0, "MJ at the roller");
  // The hinge's joint: held in x and y as its place is, its own rotation.
  EXPECT_EQ(h.built.joints.size(), 3u);
}

// ---------------------------------------------------------------------------
// The reader: every mistake at its line and column, in the checker's form.

TEST(Reader, FindingsAtTheirPlaces) {
  const std::string head = std::string(kMaterials) + "joint A 0 0\njoint B 4 0\n";
  // Line 6 is the first line after the head.
  struct Row {
    std::string body, finding;
  };
  const Row rows[] = {
      {"membr M A B r\n", "m:6:1: error: 'membr' begins no statement"},
      {"member M A Q r\n", "m:6:12: error: no joint is named 'Q'"},
      {"member 2M A B r\n", "m:6:8: error: '2M' is not a name"},
      {"joint A 1 1\n", "m:6:7: error: the joint 'A' is named twice"},
      {"joint C 4,5 0\n", "m:6:9: error: '4,5' for X is not a number"},
      {"joint C 4 0\n", "m:6:7: error: the joint 'C' stands where 'B' stands"},
      {"section s steel tube 0.2 0.1\n", "m:6:26: error: the wall 0.1 is not thinner"},
      {"section s steel ring 0.2\n", "m:6:17: error: 'ring' is no shape"},
      {"member M A B r\ncut M 5\n", "m:7:7: error: a cut stands inside the member"},
      {"member M A B r\ncase C\npoint M at 4.5 local 0 1\n",
       "m:8:12: error: the distance 4.5 is outside the member"},
      {"member M A B r\nforce A 1 0\n", "m:7:1: error: a load belongs to a case"},
      {"member M A B r\ncase C\nsettlement B 0 1\n",
       "m:8:16: error: the joint 'B' is not held in y"},
      {"member M A B r\ncase C\ncombination C = 1.5 C\n", "m:8:13: error: 'C' is named twice"},
      {"member M A B r\ncase C\ncombination U = 1.5 D\n", "m:8:21: error: no case is named 'D'"},
      {"member M A B r\ncase C\nforce A 1 0 0 9\n", "m:8:15: error: '9' is one part too many"},
      {"member M A B r\nhinge M k\n", "m:7:9: error: a member's hinge is at its end i, j"},
      {"section q steel A 0.1 I 1E-3\nmember M A B q\ncase C\ntemperature M uniform 10\n",
       "m:9:13: error: the section 'q' has no depth"},
  };
  for (const Row& row : rows) {
    const ModelReading r = modeller::read_model(head + row.body);
    const std::string text = findings_text("m", r.findings);
    EXPECT_NE(text.find(row.finding), std::string::npos) << row.body << "gave:\n" << text;
  }
}

// A grid makes its joints by axis and level and its members by their ends;
// a frame beyond pframe's 99 joints is refused at the grid.
TEST(Reader, GridNamesAndCapacity) {
  const ModelReading r = modeller::read_model(
      std::string(kMaterials) + "grid A 6 B 6 C levels 0 4 1 3 2 columns r beams r braces r\n");
  ASSERT_EQ(r.model.joints.size(), 9u);
  EXPECT_EQ(r.model.joints[4].name, "B1");
  EXPECT_EQ(r.model.joints[4].x, 6);
  EXPECT_EQ(r.model.joints[4].y, 4);
  // 3 axes x 2 storeys of columns, 2 bays x 2 levels of beams, 4 braces.
  ASSERT_EQ(r.model.members.size(), 14u);
  EXPECT_EQ(r.model.members[0].name, "A0_A1");
  EXPECT_EQ(r.model.members[6].name, "A1_B1");
  EXPECT_EQ(r.model.members[10].name, "A0_B1");
  std::string big = std::string(kMaterials) + "grid";
  for (int a = 0; a < 10; ++a) big += std::string(a ? " 3 " : " ") + char('A' + a);
  big += " levels";
  for (int l = 0; l < 10; ++l) big += (l ? " 3 " : " ") + std::to_string(l);
  big += " columns r beams r\n";
  const std::string text = findings_text("m", modeller::read_model(big).findings);
  EXPECT_NE(text.find("m:4:1: error: this makes more than the 99 joints pframe holds [capacity]"),
            std::string::npos)
      << text;
}

// Supports in words: what each holds (x, y, rotation). A roller rolls along
// the direction it names, so it holds the other.
TEST(Reader, SupportsInWords) {
  struct Row {
    const char* words;
    std::array<bool, 3> held;
  };
  const Row rows[] = {
      {"fixed", {true, true, true}},
      {"pinned", {true, true, false}},
      {"roller x", {false, true, false}},
      {"roller y", {true, false, false}},
      {"held x rotation", {true, false, true}},
  };
  for (const Row& row : rows) {
    const ModelReading r =
        modeller::read_model(std::string(kMaterials) + "joint A 0 0\njoint B 0 1\nsupport A B " +
                             row.words + "\nmember M A B r\ncase C\ncombination U = C\n");
    ASSERT_FALSE(r.has_errors()) << row.words << findings_text("m", r.findings);
    EXPECT_EQ(r.model.joints[0].held, row.held) << row.words;
    EXPECT_EQ(r.model.joints[1].held, row.held) << row.words;
  }
  // A grid from its origin.
  const ModelReading g =
      modeller::read_model(std::string(kMaterials) +
                           "grid A 6 B levels 0 4 1 columns r beams r origin 1 2\n"
                           "case C\ncombination U = C\n");
  ASSERT_FALSE(g.has_errors()) << findings_text("m", g.findings);
  ASSERT_EQ(g.model.joints.size(), 4u);
  EXPECT_EQ(g.model.joints[3].name, "B1");
  EXPECT_EQ(g.model.joints[3].x, 7);
  EXPECT_EQ(g.model.joints[3].y, 6);
}

// Sections from their shapes, worked by hand: a tube 0.2 by 0.01 has A =
// pi (0.2^2 - 0.18^2) / 4 = 5.9690E-3 and I = pi (0.2^4 - 0.18^4) / 64 =
// 2.7009E-5; a box 0.2 x 0.3 x 0.01: A = 0.06 - 0.18 * 0.28 = 9.6E-3, I =
// (0.2 * 0.027 - 0.18 * 0.021952) / 12 = 1.20720E-4; an I of depth 0.3,
// flanges 0.2 x 0.02, web 0.01: A = 2 * 0.004 + 0.26 * 0.01 = 0.0106, I =
// (0.2 * 0.027 - 0.19 * 0.017576) / 12 = 1.71713E-4; a circle 0.1: A =
// 7.8540E-3, I = 4.9087E-6.
TEST(Reader, SectionsFromTheirShapes) {
  const ModelReading r = modeller::read_model(
      "material m E 1\n"
      "section t m tube 0.2 0.01\nsection b m box 0.2 0.3 0.01\n"
      "section i m isection 0.3 0.2 0.02 0.01\nsection c m circle 0.1\n");
  ASSERT_EQ(r.model.sections.size(), 4u);
  const double want[4][3] = {{5.9690e-3, 2.7009e-5, 0.2},
                             {9.6e-3, 1.20720e-4, 0.3},
                             {0.0106, 1.71713e-4, 0.3},
                             {7.8540e-3, 4.9087e-6, 0.1}};
  for (int k = 0; k < 4; ++k) {
    const modeller::Section& s = r.model.sections[static_cast<std::size_t>(k)];
    EXPECT_NEAR(s.area, want[k][0], 1e-4 * want[k][0]) << s.name;
    EXPECT_NEAR(s.inertia, want[k][1], 1e-4 * want[k][1]) << s.name;
    EXPECT_EQ(s.depth, want[k][2]) << s.name;
  }
}

// ---------------------------------------------------------------------------
// Random models: grids up to the capacities, hinges, every kind of load.

struct Dice {
  std::mt19937 g;
  explicit Dice(unsigned seed) : g(seed) {}
  int below(int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }
  double between(double a, double b) { return a + (b - a) * (g() % 10000) / 10000.0; }
  std::string num(double a, double b) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", between(a, b));
    return buffer;
  }
};

std::string random_model(unsigned seed) {
  Dice d(seed);
  std::string t =
      "units kN m\nmaterial steel E 2.1E8 alpha 1.2E-5 weight 78.5\n"
      "section col steel isection 0.3 0.3 0.02 0.012\n"
      "section beam steel isection 0.45 0.2 0.016 0.01\n"
      "section br steel tube 0.15 0.008\n";
  // Up to 99 joints and 99 members, with room for a few cuts and hinges;
  // one model in three has every beam pinned at both ends, each end a joint
  // of its own, so that the joints rather than the members come near 99.
  const bool pinned_beams = d.below(3) == 0;
  int axes = 0, levels = 0;
  bool braces = false;
  const auto fits = [&] {
    const int beams = (axes - 1) * (levels - 1);
    const int members = axes * (levels - 1) + beams * (braces ? 2 : 1) + 2;
    const int joints = axes * levels + 2 + 1 + (pinned_beams ? 2 * beams : 6);
    return members <= 99 && joints <= 99 && (!pinned_beams || joints >= 80);
  };
  do {
    // Pinned beams leave each column a cantilever from its foot: low and
    // wide, so that single precision keeps its digits.
    axes = 2 + d.below(pinned_beams ? 19 : 9);
    levels = 2 + d.below(pinned_beams ? 4 : 9);
    braces = !pinned_beams && d.below(3) == 0;
  } while (!fits());
  t += "grid";
  for (int a = 0; a < axes; ++a)
    t += (a ? " " + d.num(3, 8) + " " : std::string(" ")) + char('A' + a);
  t += " levels";
  for (int l = 0; l < levels; ++l) t += (l ? " " + d.num(2.8, 4.5) + " " : " ") + std::to_string(l);
  t += " columns col beams beam";
  if (braces) t += " braces br";
  t += "\nsupport";
  for (int a = 0; a < axes; ++a) t += std::string(" ") + char('A' + a) + "0";
  // Hinges on a frame of pinned feet would let it sway freely: pinned
  // feet come without hinges.
  const bool pinned_feet = !pinned_beams && d.below(3) == 0;
  t += pinned_feet ? " pinned\n" : " fixed\n";
  const auto joint = [&](int a, int l) {
    return std::string(1, char('A' + a)) + std::to_string(l);
  };
  const auto beam = [&](int a, int l) { return joint(a, l) + "_" + joint(a + 1, l); };
  const auto column = [&](int a, int l) { return joint(a, l) + "_" + joint(a, l + 1); };
  // Hinges on beam ends (the columns stay continuous: no mechanism), and a
  // hinge joint where one beam meets a column at the top.
  std::vector<std::string> hinged;
  if (pinned_beams)
    for (int l = 1; l < levels; ++l)
      for (int a = 0; a + 1 < axes; ++a) {
        hinged.push_back(beam(a, l));
        t += "hinge " + beam(a, l) + " ends\n";
      }
  for (int k = 0; k < 3 && !pinned_beams && !pinned_feet; ++k) {
    const char* ends[3] = {" i", " j", " ends"};
    const std::string b = beam(d.below(axes - 1), 1 + d.below(levels - 1));
    if (std::find(hinged.begin(), hinged.end(), b) != hinged.end()) continue;
    hinged.push_back(b);
    t += "hinge " + b + ends[d.below(3)] + "\n";
  }
  if (!pinned_feet && d.below(2)) t += "hinge " + joint(0, levels - 1) + "\n";
  const std::string cut = beam(d.below(axes - 1), 1 + d.below(levels - 1));
  t += "cut " + cut + " 1.5 2.5\n";
  const auto some_beam = [&] { return beam(d.below(axes - 1), 1 + d.below(levels - 1)); };
  const auto some_column = [&] { return column(d.below(axes), d.below(levels - 1)); };
  t += "case G dead\nselfweight 1.1\n";
  for (int k = 0; k < 4; ++k) t += "uniform " + some_beam() + " global 0 -" + d.num(5, 20) + "\n";
  t += "uniform " + cut + " from 0.5 to 2.7 local 0.5 -" + d.num(1, 5) + "\n";
  t += "case Q pattern imposed\n";
  for (int k = 0; k < 3; ++k) t += "uniform " + some_beam() + " projected 0 -" + d.num(2, 9) + "\n";
  t += "point " + some_beam() + " at 1.2 global 2 -" + d.num(5, 30) + "\n";
  t += "point " + some_column() + " at 0.7 local 3 1\n";
  t += "couple " + some_beam() + " at 2 " + d.num(-5, 5) + "\n";
  if (!hinged.empty())
    t += "force " + hinged[0] + " j 0 -" + d.num(1, 5) + " " + d.num(-2, 2) + "\n";
  t += "rising " + some_beam() + " to 2.5 -" + d.num(1, 9) + "\n";
  t += "rising " + cut + " to 2.8 -" + d.num(1, 9) + "\n";
  t += "case W wind\n";
  for (int l = 1; l < levels; ++l) t += "force " + joint(0, l) + " " + d.num(2, 12) + " 0 0\n";
  t += "force " + joint(axes - 1, levels - 1) + " 0 -" + d.num(1, 5) + " " + d.num(-2, 2) + "\n";
  t += "case T warming\n";
  t += "temperature " + some_beam() + " faces " + d.num(10, 30) + " " + d.num(-10, 5) + "\n";
  t += "temperature " + some_column() + " uniform " + d.num(-20, 20) + "\n";
  t += "displacement " + some_beam() + " 1E-4 0 0 0 -2E-4 1E-4\n";
  t += "settlement " + joint(d.below(axes), 0) + " 0 -0.005\n";
  t += "combination ULS = 1.35 G + 1.5 Q + 0.9 W\ncombination SLS = G + Q + 0.6 T - 0.5 W\n";
  t += "envelope ALL = ULS SLS\n";
  return t;
}

// Pframe's own count of the stored stiffness entries of a data file: its
// phases run through the profile, and A(N) read.
long long pframe_profile(const std::string& text) {
  long long entries = -1;
  pframe_test::run_body(
      [&] {
        using namespace pframe;
        clear_store();
        recio::open(UNIT_DATA, "D.DAT", 5, 0, recio::kStatusOld, recio::kAccessSequential,
                    recio::kFormFormatted);
        recio::open(UNIT_RESULT, "R.OUT", 5, 0, recio::kStatusNew, recio::kAccessSequential,
                    recio::kFormFormatted);
        run_phases(S, PHASE_INPUT, PHASE_PROFILE);
        entries = S.N > 0 ? S.A(S.N) : 0;
      },
      {{"D.DAT", text}});
  return entries;
}

// The data text without the comment of its first line.
std::string without_comment(const std::string& text) {
  const std::size_t end = text.find("\r\n");
  const std::string first = text.substr(0, end);
  std::size_t k = 0;
  for (int values = 0; values < 5; ++values) {
    k = first.find_first_not_of(' ', k);
    k = first.find(' ', k);
  }
  return first.substr(0, k) + text.substr(end);
}

TEST(Random, CleanUnderTheCheckerAndTheSameThroughFrom) {
  std::size_t most_joints = 0, most_members = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string model = random_model(seed);
    const Route r = through(model);
    const bool clean = std::all_of(r.checks.begin(), r.checks.end(), [](const audit::FileCheck& c) {
      return std::all_of(c.findings.begin(), c.findings.end(), [](const audit::Finding& f) {
        return f.is(audit::RuleId::kNearBuckling);
      });
    });
    if (r.checks.size() != r.reading.model.cases.size() || !clean) {
      ADD_FAILURE() << model;
      continue;
    }
    // Never worse than the order the model lists its joints in, and the
    // count pframe itself makes of the same file.
    EXPECT_LE(r.built.profile, r.built.listed_profile);
    most_joints = std::max(most_joints, r.built.joints.size());
    most_members = std::max(most_members, r.built.members.size());
    std::ifstream in(r.files[0], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(pframe_profile(text.str()), r.built.profile);
    for (std::size_t c = 0; c < r.files.size(); ++c) {
      std::ifstream file(r.files[c], std::ios::binary);
      std::stringstream original;
      original << file.rdbuf();
      std::string back, why;
      ASSERT_TRUE(modeller::model_from_frame(r.result(c).frame, r.files[c], back, why)) << why;
      const ModelReading again = modeller::read_model(back);
      ASSERT_FALSE(again.has_errors()) << findings_text("back", again.findings) << back;
      const Built rebuilt = modeller::build(again.model);
      ASSERT_TRUE(rebuilt.ok()) << findings_text("back", rebuilt.findings);
      // Every group the same, value for value and line for line.
      EXPECT_EQ(without_comment(modeller::data_file_text(again.model, rebuilt, 0, "back")),
                without_comment(original.str()));
    }
  }
  // The dice reach the capacities' neighbourhood.
  EXPECT_GE(most_joints, 90u);
  EXPECT_GE(most_members, 88u);
  std::printf("largest frame: %zu joints, %zu members\n", most_joints, most_members);
}

// ---------------------------------------------------------------------------
// The command line.

TEST(Cli, WritesBesideTheModelAndNeverReplacesAFileItDidNotMake) {
  const std::string folder = fresh_folder();
  const std::string model = folder + "/office.frame";
  put(model, pframe_test::read_file(std::string(PFRAME_SOURCE) + "/examples/office.frame"));
  std::string out, err;
  ASSERT_EQ(modeller::run({model}, out, err), 0) << err;
  EXPECT_EQ(err, "");
  for (const char* name : {"office-G.dat", "office-SW.dat", "office-Q.dat", "office-W.dat",
                           "office.combo", "office.map"})
    EXPECT_NE(pframe_test::read_file(folder + "/" + name), "") << name;
  // A patterned case's units are its beams by name, each holding the
  // member numbers the map gives the beam.
  const std::string combo = pframe_test::read_file(folder + "/office.combo");
  const std::string map = pframe_test::read_file(folder + "/office.map");
  for (const char* beam : {"A1_B1", "B2_C2", "B3_C3"}) {
    const std::size_t at = map.find(std::string("\nmember ") + beam + " ");
    ASSERT_NE(at, std::string::npos) << beam;
    const std::string numbers =
        map.substr(at + 9 + std::strlen(beam), map.find('\n', at + 1) - at - 9 - std::strlen(beam));
    EXPECT_NE(combo.find(std::string("unit ") + beam + " = " + numbers + "\n"), std::string::npos)
        << beam << " " << numbers << "\n"
        << combo;
  }
  EXPECT_NE(combo.find("case Q office-Q.dat pattern"), std::string::npos) << combo;
  EXPECT_NE(combo.find("combination ULS2 = 1.35 G + 1.35 SW + 1.5 W + 1.05 Q\n"),
            std::string::npos);
  EXPECT_NE(combo.find("envelope ULS = ULS1 ULS2 ULS3\n"), std::string::npos);
  // Again: its own files are replaced.
  out.clear();
  EXPECT_EQ(modeller::run({model}, out, err), 0) << err;
  // A file of someone else's where a case goes: nothing is written.
  put(folder + "/office-W.dat", "1 2 0 0 0\n");
  put(folder + "/office.map", "mine\n");
  out.clear();
  EXPECT_EQ(modeller::run({model}, out, err), 2);
  EXPECT_NE(err.find("was not written by pframe-model"), std::string::npos) << err;
  EXPECT_EQ(pframe_test::read_file(folder + "/office.map"), "mine\n");
  EXPECT_EQ(out, "");
}

TEST(Cli, ModelErrorsAndTheCheckersFindings) {
  const std::string folder = fresh_folder();
  std::string out, err;
  // A mistake: its place, nothing written.
  put(folder + "/bad.frame", std::string(kMaterials) + "joint A 0 0\nmember M A Z r\n");
  EXPECT_EQ(modeller::run({folder + "/bad.frame"}, out, err), 1);
  EXPECT_NE(err.find("bad.frame:5:12: error: no joint is named 'Z'"), std::string::npos) << err;
  EXPECT_EQ(pframe_test::read_file(folder + "/bad.map"), "");
  // A mechanism is the checker's finding on the data file.
  err.clear();
  // The model's name holds a blank, which a word of the combination file
  // cannot: its files are named with an underscore.
  put(folder + "/my loose.frame", std::string(kMaterials) +
                                      "joint A 0 0\njoint B 4 0\nmember M A B r\nsupport A pinned\n"
                                      "case C\nforce B 0 -1\ncombination U = C\n");
  EXPECT_EQ(modeller::run({folder + "/my loose.frame"}, out, err), 1);
  EXPECT_NE(err.find("my_loose-C.dat:"), std::string::npos) << err;
  EXPECT_NE(err.find("error: the frame is a mechanism"), std::string::npos) << err;
  // Nothing is written where a data file has a finding.
  EXPECT_EQ(pframe_test::read_file(folder + "/my_loose-C.dat"), "");
  EXPECT_EQ(pframe_test::read_file(folder + "/my_loose.map"), "");
  EXPECT_NE(err.find("nothing is written"), std::string::npos) << err;
  // The checker's numbers named in the model's words.
  EXPECT_NE(err.find("my_loose-C.dat: note: in the model, joint 1 is A, joint 2 is B"),
            std::string::npos)
      << err;
  // Usage.
  EXPECT_EQ(modeller::run({}, out, err), 2);
  EXPECT_EQ(modeller::run({"--to"}, out, err), 2);
  EXPECT_EQ(modeller::run({"a", "b"}, out, err), 2);
}

// --from on the bundled example, the largest model and FRAME40: the model
// written back holds the same joints, members, joint loads and member loads
// (each member's records gathered into one row, in their order), and pframe
// prints the same results within the rounding of sums in another order.
TEST(Cli, FromADataFileAndBack) {
  for (const char* name :
       {"examples/PORTAL.DAT", "bench/models/FRAME99.DAT", "bench/models/FRAME40.DAT"}) {
    SCOPED_TRACE(name);
    const std::string folder = fresh_folder();
    const std::string data = folder + "/FRAME.DAT";
    put(data, pframe_test::read_file(std::string(PFRAME_SOURCE) + "/" + name));
    std::string out, err;
    ASSERT_EQ(modeller::run({"--from", data, "-o", folder + "/back.frame"}, out, err), 0) << err;
    ASSERT_EQ(modeller::run({folder + "/back.frame"}, out, err), 0) << err;
    const audit::FileCheck a = audit::check_file(data);
    const audit::FileCheck b = audit::check_file(folder + "/back-LOADS.dat");
    ASSERT_EQ(a.analysis.status, 0);
    ASSERT_EQ(b.analysis.status, 0);
    const audit::Frame& f = a.analysis.frame;
    const audit::Frame& g = b.analysis.frame;
    // The hinge joints of one place may come in another order: the joints
    // are matched through the member ends, the others keep their numbers.
    ASSERT_EQ(f.joints.size(), g.joints.size());
    ASSERT_EQ(f.members.size(), g.members.size());
    std::vector<int> to(f.joints.size() + 1);
    std::iota(to.begin(), to.end(), 0);
    for (std::size_t m = 0; m < f.members.size(); ++m) {
      to[static_cast<std::size_t>(f.members[m].i)] = g.members[m].i;
      to[static_cast<std::size_t>(f.members[m].j)] = g.members[m].j;
    }
    std::vector<int> seen = to;
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end())
        << "two joints become one";
    for (std::size_t j = 1; j <= f.joints.size(); ++j) {
      const audit::Joint& x = f.joints[j - 1];
      const audit::Joint& y = g.joints[static_cast<std::size_t>(to[j] - 1)];
      EXPECT_EQ(x.x, y.x);
      EXPECT_EQ(x.y, y.y);
      for (std::size_t d = 0; d < 3; ++d) {
        const int c = x.code[d];
        EXPECT_EQ(c > 1 ? to[static_cast<std::size_t>(c)] : c, y.code[d]) << "joint " << j;
      }
    }
    for (std::size_t m = 0; m < f.members.size(); ++m) {
      EXPECT_EQ(f.members[m].ea, g.members[m].ea);
      EXPECT_EQ(f.members[m].ei, g.members[m].ei);
    }
    ASSERT_EQ(f.joint_loads.size(), g.joint_loads.size());
    for (std::size_t k = 0; k < f.joint_loads.size(); ++k) {
      EXPECT_EQ(to[static_cast<std::size_t>(f.joint_loads[k].joint)], g.joint_loads[k].joint);
      EXPECT_EQ(f.joint_loads[k].fx, g.joint_loads[k].fx);
      EXPECT_EQ(f.joint_loads[k].fy, g.joint_loads[k].fy);
      EXPECT_EQ(f.joint_loads[k].m, g.joint_loads[k].m);
    }
    std::vector<audit::MemberLoad> sorted = f.member_loads;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const audit::MemberLoad& x, const audit::MemberLoad& y) { return x.member < y.member; });
    ASSERT_EQ(sorted.size(), g.member_loads.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const audit::MemberLoad& x = sorted[k];
      const audit::MemberLoad& y = g.member_loads[k];
      EXPECT_TRUE(x.member == y.member && x.kind == y.kind && x.a == y.a && x.q == y.q &&
                  x.imposed == y.imposed && x.t1 == y.t1 && x.t2 == y.t2 && x.t0 == y.t0)
          << "member-load record " << k + 1;
    }
    double largest = 0;
    for (const audit::Six& six : a.analysis.printed)
      for (double v : six) largest = std::max(largest, std::fabs(v));
    ASSERT_EQ(a.analysis.printed.size(), b.analysis.printed.size());
    for (std::size_t m = 0; m < a.analysis.printed.size(); ++m)
      for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(a.analysis.printed[m][k], b.analysis.printed[m][k], 1e-5 * largest)
            << "member " << m + 1;
  }
}

// The guide's table of findings and the manual page's list hold the rules of
// the table, row for row and in its order, as --help prints them.
TEST(Documents, FindingsAreTheTableOfRules) {
  const std::string root = PFRAME_SOURCE;
  const std::string guide = pframe_test::read_file(root + "/docs/pframe-model.md");
  const std::string header = "| finding | severity | what it finds |\n|---|---|---|\n";
  const std::size_t start = guide.find(header);
  ASSERT_NE(start, std::string::npos) << "no list of findings";
  std::vector<std::string> rows;
  std::istringstream lines(guide.substr(start + header.size()));
  for (std::string line; std::getline(lines, line) && line.rfind("| ", 0) == 0;)
    rows.push_back(line);

  const std::string page = pframe_test::read_file(root + "/man/pframe-model.1");
  const std::size_t section = page.find(".SH FINDINGS\n");
  ASSERT_NE(section, std::string::npos);
  const std::string findings = page.substr(section, page.find("\n.SH ", section + 1) - section + 1);
  const auto roff = [](std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  std::size_t k = 0, at = 0, entries = 0;
  for (const audit::Rule& r : modeller::rules()) {
    const std::string severity = audit::severity_word(r.severity);
    ASSERT_LT(k, rows.size()) << "no row for " << r.name;
    EXPECT_EQ(rows[k++], "| `" + std::string(r.name) + "` | " + severity + " | " +
                             std::string(r.checks) + " |");
    const std::string entry =
        ".TP\n.B " + roff(r.name) + "\n(" + severity + ") " + roff(r.checks) + "\n";
    const std::size_t found = findings.find(entry, at);
    EXPECT_NE(found, std::string::npos) << "the manual page's entry, in order: " << entry;
    if (found != std::string::npos) at = found + entry.size();
  }
  EXPECT_EQ(k, rows.size()) << "a row with no rule";
  for (std::size_t p = findings.find(".TP\n"); p != std::string::npos;
       p = findings.find(".TP\n", p + 1))
    ++entries;
  EXPECT_EQ(entries, modeller::rules().size()) << "an entry with no rule";
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man";
  const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + root +
                              "/man/pframe-model.1' 2>&1 >/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    warnings.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
