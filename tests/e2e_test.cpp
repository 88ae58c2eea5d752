// Whole runs of the program on frames whose answers are known from outside
// it: the golden runs, hand-checked outputs, closed-form beam and cantilever
// results, and equilibrium of the printed end forces.
//
// Where only a closed form is known, the printed tables are parsed and each
// value is compared within what the print format and single precision allow:
// half a unit of the last printed digit, plus a small share of the frame's
// largest value for the rounding of the single-precision solution.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "model/store.h"

namespace {

using pframe_test::crlf;
using pframe_test::Files;
using pframe_test::Outcome;
using pframe_test::read_file;
using pframe_test::run_binary;
using pframe_test::run_frame;
using pframe_test::test_data;

std::string frame_file(const std::string& name) {
  return read_file(test_data("frames/" + name));
}

// A run on STEM.DAT with the result file STEM.OUT.
Outcome run_named(const std::string& stem, const std::string& data) {
  return run_frame({{stem + ".DAT", data}},
                   crlf(stem + ".DAT\n" + stem + ".OUT\n"));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// The model as the data file states it, read here on its own (plain numbers
// separated by blanks only, as in every file of tests/frames).

struct Model {
  int MI = 0, MJ = 0, PI = 0, PJ = 0, PN = 0;
  std::vector<std::array<int, 3>> R;  // restraint codes, as read
  std::vector<std::array<int, 2>> MN;
  std::vector<double> X, Y, EA, EI;
  std::vector<std::array<double, 4>> P1, P2;
};

Model parse_model(const std::string& text) {
  std::istringstream in(text);
  Model m;
  in >> m.MI >> m.MJ >> m.PI >> m.PJ >> m.PN;
  m.R.resize(m.MJ);
  for (auto& r : m.R) in >> r[0] >> r[1] >> r[2];
  m.MN.resize(m.MI);
  for (auto& e : m.MN) in >> e[0] >> e[1];
  m.X.resize(m.MJ);
  m.Y.resize(m.MJ);
  for (int i = 0; i < m.MJ; ++i) in >> m.X[i] >> m.Y[i];
  m.EA.resize(m.MI);
  m.EI.resize(m.MI);
  for (int i = 0; i < m.MI; ++i) in >> m.EA[i] >> m.EI[i];
  m.P1.resize(m.PJ);
  for (auto& r : m.P1) in >> r[0] >> r[1] >> r[2] >> r[3];
  m.P2.resize(m.PN);
  for (auto& r : m.P2) in >> r[0] >> r[1] >> r[2] >> r[3];
  EXPECT_TRUE(in) << "data file shorter than its counts";
  return m;
}

// ---------------------------------------------------------------------------
// The two tables as the console shows them (each record without its first
// character).

const std::string kDisplacementHeader =
    "      I       NX             NY             NF";
const std::string kForceHeader =
    "  I      NI          QI          MI           NJ          QJ          MJ";

struct Tables {
  std::vector<std::array<double, 3>> d;  // NX NY NF of joint 1..MJ
  std::vector<std::array<double, 6>> f;  // NI QI MI NJ QJ MJ of member 1..MI
  std::vector<std::string> d_lines;      // the printed joint lines
};

double field(const std::string& line, std::size_t from, std::size_t width) {
  const std::string text = line.substr(from, width);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') {
    ADD_FAILURE() << "not a number: [" << text << "] in [" << line << "]";
    return NAN;
  }
  return value;
}

Tables read_tables(const std::string& console, int MJ, int MI) {
  Tables t;
  const std::vector<std::string> lines = lines_of(console);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != kDisplacementHeader) ++i;
  if (i + 2 + MJ > lines.size()) {
    ADD_FAILURE() << "no joint displacement table";
    return t;
  }
  EXPECT_EQ(lines[i + 1], "");
  for (int j = 1; j <= MJ; ++j) {
    const std::string& line = lines[i + 1 + j];
    EXPECT_EQ(line.size(), 46u) << line;
    if (line.size() != 46) return t;
    EXPECT_EQ(field(line, 0, 7), j);
    t.d.push_back(
        {field(line, 7, 13), field(line, 20, 13), field(line, 33, 13)});
    t.d_lines.push_back(line);
  }
  i += 2 + MJ;
  EXPECT_LT(i, lines.size());
  if (i >= lines.size() || lines[i] != kForceHeader ||
      i + 2 + MI > lines.size()) {
    ADD_FAILURE() << "no member end force table after the joints";
    return t;
  }
  EXPECT_EQ(lines[i + 1], "");
  for (int m = 1; m <= MI; ++m) {
    const std::string& line = lines[i + 1 + m];
    EXPECT_EQ(line.size(), 74u) << line;
    if (line.size() != 74) return t;
    EXPECT_EQ(field(line, 0, 2), m);
    std::array<double, 6> f;
    for (int k = 0; k < 6; ++k) f[k] = field(line, 2 + 12 * k, 12);
    t.f.push_back(f);
  }
  EXPECT_EQ(i + 2 + MI, lines.size()) << "the force table ends the console";
  return t;
}

// Both tables end the console and the result file alike: every console line
// is the file's record without its leading blank.
void expect_same_tables_in_result(const std::string& console,
                                  const std::string& result) {
  const std::size_t at = console.find(kDisplacementHeader);
  ASSERT_NE(at, std::string::npos);
  std::string expected;
  for (const std::string& line : lines_of(console.substr(at)))
    expected += " " + line + "\r\n";
  ASSERT_GE(result.size(), expected.size());
  EXPECT_EQ(result.substr(result.size() - expected.size()), expected);
}

Tables run_and_read(const std::string& stem, const std::string& data,
                    const Model& model) {
  const Outcome out = run_named(stem, data);
  EXPECT_EQ(out.status, 0) << out.console;
  expect_same_tables_in_result(out.console, out.files.count(stem + ".OUT")
                                                ? out.files.at(stem + ".OUT")
                                                : "");
  return read_tables(out.console, model.MJ, model.MI);
}

// ---------------------------------------------------------------------------
// Comparison with closed forms.

struct Ends {
  double NI, QI, MI, NJ, QJ, MJ;
};

// F12.3: half a unit of the third decimal, plus single-precision rounding
// relative to the largest force of the frame.
void expect_forces(const Tables& t, int member, const Ends& e, double scale) {
  ASSERT_LE(member, static_cast<int>(t.f.size()));
  const double tol = 0.0005 + 1e-5 * scale;
  const double want[6] = {e.NI, e.QI, e.MI, e.NJ, e.QJ, e.MJ};
  const char* names[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(t.f[member - 1][k], want[k], tol)
        << "member " << member << " " << names[k];
}

// E13.4: four significant digits (half a unit is at most 5e-4 of the value),
// plus rounding relative to the largest displacement of the frame.
void expect_displacements(const Tables& t, int joint,
                          std::array<double, 3> want, double scale) {
  ASSERT_LE(joint, static_cast<int>(t.d.size()));
  const char* names[3] = {"NX", "NY", "NF"};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(t.d[joint - 1][k], want[k],
                5e-4 * std::fabs(want[k]) + 1e-5 * scale)
        << "joint " << joint << " " << names[k];
}

// ---------------------------------------------------------------------------
// Equilibrium of the printed end forces, from the data alone.

struct Geometry {
  double L, c, s;
};

Geometry geometry(const Model& model, int m) {
  const int i = model.MN[m - 1][0] - 1, j = model.MN[m - 1][1] - 1;
  const double dx = model.X[j] - model.X[i], dy = model.Y[j] - model.Y[i];
  const double L = std::hypot(dx, dy);
  return {L, dx / L, dy / L};
}

// Resultant of one member-load record in the member's local axes: force along
// x and y, moment about end i.
std::array<double, 3> record_resultant(const std::array<double, 4>& rec) {
  const int type = static_cast<int>(rec[1]);
  const double a = rec[2], q = rec[3];
  switch (type) {
    case 2:
      return {0, 0, q};  // couple
    case 3:
      return {0, q * a, q * a * a / 2};  // uniform over 0..a
    case 4:
      return {0, q * a / 2, q * a / 2 * (2 * a / 3)};  // rising 0..q over 0..a
    case 5:
      return {q, 0, 0};  // axial point force
    case 6:
      return {q * a, 0, 0};  // uniform axial over 0..a
    case 7:
    case 8:
      return {0, 0, 0};  // no net load
    default:
      return {0, q, q * a};  // transverse point force
  }
}

// Checks, within 0.002 plus `relative` times the largest printed force (the
// print's rounding of a few terms, and the single-precision solution):
// - each member: end forces and member loads balance (local axes);
// - each equation: the forces the members take from the joints sharing it
//   balance the joint loads on them;
// - the whole frame: reactions (at held directions) balance every load, in x,
//   in y and in moment about the origin.
void expect_equilibrium(const Model& model, const Tables& t, double relative) {
  ASSERT_EQ(static_cast<int>(t.f.size()), model.MI);
  double scale = 0;
  for (const auto& f : t.f)
    for (double v : f) scale = std::max(scale, std::fabs(v));
  const double tol = 0.002 + relative * scale;

  // Equation numbers by the numbering rules: 1 a new equation, c > 1 that of
  // joint c.
  std::vector<std::array<int, 3>> eq(model.MJ);
  int N = 0;
  for (int i = 0; i < model.MJ; ++i)
    for (int d = 0; d < 3; ++d) {
      const int c = model.R[i][d];
      eq[i][d] = c == 0 ? 0 : c == 1 ? ++N : eq[c - 1][d];
    }

  std::vector<std::array<double, 3>> taken(model.MJ, {0, 0, 0});  // by members
  std::array<double, 3> applied = {0, 0,
                                   0};  // every load: Fx, Fy, M about origin
  for (int m = 1; m <= model.MI; ++m) {
    const Geometry g = geometry(model, m);
    const auto& p = t.f[m - 1];
    // Forces the joints exert on the member, local axes.
    const double f[6] = {-p[0], p[1], -p[2], p[3], -p[4], -p[5]};
    std::array<double, 3> load = {0, 0, 0};
    const int i = model.MN[m - 1][0] - 1, j = model.MN[m - 1][1] - 1;
    for (const auto& rec : model.P2) {
      if (static_cast<int>(rec[0]) != m) continue;
      const auto r = record_resultant(rec);
      for (int k = 0; k < 3; ++k) load[k] += r[k];
    }
    EXPECT_NEAR(f[0] + f[3] + load[0], 0, tol) << "member " << m << " along x";
    EXPECT_NEAR(f[1] + f[4] + load[1], 0, tol) << "member " << m << " along y";
    EXPECT_NEAR(f[2] + f[5] + g.L * f[4] + load[2], 0, tol * (1 + g.L))
        << "member " << m << " moment";
    // The member loads in global axes, their moment about the origin taken
    // through end i: the local moment about end i already holds the lever.
    const double gx = g.c * load[0] - g.s * load[1],
                 gy = g.s * load[0] + g.c * load[1];
    applied[0] += gx;
    applied[1] += gy;
    applied[2] += model.X[i] * gy - model.Y[i] * gx + load[2];
    for (int end = 0; end < 2; ++end) {
      const double* e = f + 3 * end;
      const int joint = end == 0 ? i : j;
      taken[joint][0] += g.c * e[0] - g.s * e[1];
      taken[joint][1] += g.s * e[0] + g.c * e[1];
      taken[joint][2] += e[2];
    }
  }
  std::vector<std::array<double, 3>> joint_load(model.MJ, {0, 0, 0});
  for (const auto& rec : model.P1) {
    const int joint = static_cast<int>(rec[0]) - 1;
    for (int d = 0; d < 3; ++d) joint_load[joint][d] += rec[d + 1];
    applied[0] += rec[1];
    applied[1] += rec[2];
    applied[2] += model.X[joint] * rec[2] - model.Y[joint] * rec[1] + rec[3];
  }
  std::vector<double> residual(N + 1, 0);
  std::array<double, 3> reactions = {0, 0, 0};
  for (int i = 0; i < model.MJ; ++i)
    for (int d = 0; d < 3; ++d) {
      const double r = taken[i][d] - joint_load[i][d];
      if (eq[i][d] != 0) {
        residual[eq[i][d]] += r;
        continue;
      }
      if (d < 2) reactions[d] += r;
      reactions[2] += d == 0 ? -model.Y[i] * r : d == 1 ? model.X[i] * r : r;
    }
  for (int q = 1; q <= N; ++q)
    EXPECT_NEAR(residual[q], 0, 4 * tol) << "equation " << q;
  double extent = 0;
  for (int i = 0; i < model.MJ; ++i)
    extent = std::max({extent, std::fabs(model.X[i]), std::fabs(model.Y[i])});
  const double many = tol * model.MI;
  EXPECT_NEAR(reactions[0] + applied[0], 0, many) << "sum Fx";
  EXPECT_NEAR(reactions[1] + applied[1], 0, many) << "sum Fy";
  EXPECT_NEAR(reactions[2] + applied[2], 0, many * (1 + extent)) << "sum M";
}

// ---------------------------------------------------------------------------
// The golden runs: console, status and every file after the run, byte for
// byte, except the five locator fields of a report.

std::string mask_locator(const std::string& console) {
  static const std::regex pc("PC =.{5}:.{5}; SS =.{5}, FP =.{5}, SP =.{5}");
  return std::regex_replace(console, pc,
                            "PC =#####:#####; SS =#####, FP =#####, SP =#####");
}

void expect_golden(const std::string& name, const Outcome& out) {
  const pframe_test::Golden g = pframe_test::load_golden(name);
  EXPECT_EQ(out.status, g.status);
  EXPECT_EQ(mask_locator(out.console), mask_locator(g.console));
  for (const auto& [file, content] : g.after) {
    ASSERT_TRUE(out.files.count(file)) << file << " missing";
    EXPECT_EQ(out.files.at(file), content) << file;
  }
  for (const auto& [file, content] : out.files)
    EXPECT_TRUE(g.after.count(file)) << file << " should not exist";
}

class Golden : public testing::TestWithParam<const char*> {};

TEST_P(Golden, InProcess) {
  const pframe_test::Golden g = pframe_test::load_golden(GetParam());
  expect_golden(GetParam(), run_frame(g.before, g.typed, g.words));
}

TEST_P(Golden, AsProcess) {
  const pframe_test::Golden g = pframe_test::load_golden(GetParam());
  expect_golden(GetParam(), run_binary(g.before, g.typed, g.words));
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden,
                         testing::Values("cantilever", "portal",
                                         "missing-data-file",
                                         "names-from-command-line"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The bundled example is the golden portal: same data, same results.
TEST(Example, IsTheGoldenPortal) {
  const std::string data = read_file(test_data("../examples/PORTAL.DAT"));
  const pframe_test::Golden g = pframe_test::load_golden("portal");
  EXPECT_EQ(data, g.before.at("PORTAL.DAT"));
  expect_golden("portal", run_frame({{"PORTAL.DAT", data}}, g.typed));
}

// The cantilever of the golden run (L = 4, EI = 100, P = -10 at the tip)
// against its closed form: v = PL^3/3EI = -2.1333, rotation PL^2/2EI = -.8;
// the support takes the shear 10 and the moment PL = -40, the tip nothing but
// the load.
TEST(Cantilever, GoldenAgainstClosedForm) {
  const pframe_test::Golden g = pframe_test::load_golden("cantilever");
  const Model model = parse_model(g.before.at("CANT.DAT"));
  const Tables t = run_and_read("CANT", g.before.at("CANT.DAT"), model);
  const double P = -10, L = 4, EI = 100;
  expect_displacements(t, 1, {0, 0, 0}, 2.2);
  expect_displacements(
      t, 2, {0, P * L * L * L / (3 * EI), P * L * L / (2 * EI)}, 2.2);
  expect_forces(t, 1, {0, -P, P * L, 0, -P, 0}, 40);
}

// ---------------------------------------------------------------------------
// A vertical cantilever column, hand-checked byte for byte.
//
// Joint 1 at (0,0) held, joint 2 at (0,2) free; EA = 1000, EI = 100, L = 2:
// EA/L = 500, 12EI/L^3 = 150, 6EI/L^2 = 150, 4EI/L = 200, 2EI/L = 100. The
// global matrix (CA = 0, SA = 1) has 150 in x, 500 in y, 200 in rotation and
// the coupling -150 of x with the rotation at the same end.
// Tip loads H = 6 (x), V = -50 (y), M = 4:
//   u = HL^3/3EI - ML^2/2EI = .16 - .08 = .08
//   v = VL/EA = -.1
//   f = -HL^2/2EI + ML/EI = -.12 + .08 = -.04
// All three are what the single-precision solution gives exactly (0.04f
// doubled, -50/500, (4 - 6)/50). End forces: compression 50 at both ends, shear
// 6, base moment 4 - 2*6 = -8 taken by the support (MI = -8), tip moment 4
// (MJ = -4).
TEST(Column, WholeRunByteForByte) {
  const Outcome out = run_named("COLUMN", frame_file("COLUMN.DAT"));
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.console, frame_file("COLUMN.console"));
  const Files after = {{"COLUMN.DAT", frame_file("COLUMN.DAT")},
                       {"COLUMN.OUT", frame_file("COLUMN.OUT")}};
  EXPECT_EQ(out.files, after);
}

// ---------------------------------------------------------------------------
// Six fixed-fixed beams, span L = 6, EA = 1e5, EI = 2e3, each made of a loaded
// member a (0..4) and an unloaded member b (4..6) through a free joint, with
// one member load of each kind on member a. The ends of the whole beam follow
// from the textbook fixed-end reactions of a point force, integrated over the
// distributed loads, and member b from statics.

// Upward point force P at a on a fixed-fixed span L (b = L - a), in the
// report's terms: QI = reaction at A, QJ = minus the reaction at B, MI and MJ
// the clockwise moments the supports apply.
Ends point_force(double P, double a, double L) {
  const double b = L - a;
  return {0, -P * b * b * (3 * a + b) / (L * L * L), P * a * b * b / (L * L),
          0, P * a * a * (a + 3 * b) / (L * L * L),  -P * a * a * b / (L * L)};
}

// Counter-clockwise couple C at a: C times the derivative of the point-force
// response with respect to a.
Ends couple(double C, double a, double L) {
  const double b = L - a;
  return {0, 6 * C * a * b / (L * L * L), C * b * (b - 2 * a) / (L * L),
          0, 6 * C * a * b / (L * L * L), -C * a * (2 * b - a) / (L * L)};
}

// A distributed transverse load of intensity q(x) on 0..c: Simpson's rule over
// the point-force response (a cubic times q, so 2000 panels are exact to far
// below the print).
template <typename Q>
Ends distributed(Q q, double c, double L) {
  const int n = 2000;
  const double h = c / n;
  Ends s{0, 0, 0, 0, 0, 0};
  for (int k = 0; k <= n; ++k) {
    const double w = (k == 0 || k == n) ? 1 : (k % 2 ? 4 : 2);
    const double x = k * h;
    const Ends e = point_force(q(x), x, L);
    s.QI += w * e.QI * h / 3;
    s.MI += w * e.MI * h / 3;
    s.QJ += w * e.QJ * h / 3;
    s.MJ += w * e.MJ * h / 3;
  }
  return s;
}

TEST(Beams, EachMemberLoadAgainstFixedEndClosedForms) {
  const std::string data = frame_file("BEAMS.DAT");
  const Model model = parse_model(data);
  const Tables t = run_and_read("BEAMS", data, model);
  ASSERT_EQ(t.f.size(), 12u);
  const double L = 6, Lb = 2;
  const Ends whole[6] = {
      point_force(-12, 1.5, L),                        // type 1
      couple(9, 2.5, L),                               // type 2
      distributed([](double) { return -4.0; }, 3, L),  // type 3 over 0..3
      distributed([](double x) { return -6.0 * x / 4; }, 4,
                  L),                               // type 4, 0 to -6 over 0..4
      {20 * (L - 1) / L, 0, 0, -20 * 1 / L, 0, 0},  // type 5: 20 at 1
      {8 * 2.5 * (1 - 2.5 / (2 * L)), 0, 0, -8 * 2.5 * 2.5 / (2 * L), 0,
       0},  // type 6: 8 over 0..2.5
  };
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE("beam " + std::to_string(k + 1));
    const Ends& w = whole[k];
    // Member b carries the shear and axial force of end B unchanged; its
    // moment at the free joint balances the shear over Lb.
    const Ends b{w.NJ, w.QJ, -w.MJ - Lb * w.QJ, w.NJ, w.QJ, w.MJ};
    // Member a: the ends of the beam at A, and at the free joint what member
    // b takes, reversed.
    const Ends a{w.NI, w.QI, w.MI, b.NI, b.QI, -b.MI};
    expect_forces(t, 2 * k + 1, a, 20);
    expect_forces(t, 2 * k + 2, b, 20);
  }
  // Axial cases: the free joint moves by the force in member b times Lb/EA.
  const double scale = 2.5e-3;  // the largest displacement of the six
  expect_displacements(t, 14, {(20.0 * 1 / L) * Lb / 1e5, 0, 0}, scale);
  expect_displacements(t, 17, {(8 * 2.5 * 2.5 / (2 * L)) * Lb / 1e5, 0, 0},
                       scale);
  expect_equilibrium(model, t, 1e-5);
}

// ---------------------------------------------------------------------------
// A portal with a lateral load at the top of its left column, a uniform load
// on its beam and a point force on its inclined right column (4 at (7,0) to 3
// at (6,4), pinned at its foot): equilibrium of every member, every joint and
// the whole frame, from the printed end forces.
TEST(Portal, ReactionsBalanceTheLoads) {
  const std::string data = frame_file("PORTAL2.DAT");
  const Model model = parse_model(data);
  const Tables t = run_and_read("PORTAL2", data, model);
  expect_equilibrium(model, t, 1e-5);
  // The pinned foot takes no moment.
  ASSERT_EQ(t.f.size(), 3u);
  EXPECT_NEAR(t.f[2][2], 0, 0.001);
  EXPECT_EQ(t.d[3][0], 0);
  EXPECT_EQ(t.d[3][1], 0);
  EXPECT_NE(t.d[3][2], 0);
}

// ---------------------------------------------------------------------------
// Imposed end displacements (type 7) and temperature changes (type 8).
//
//  1: fixed-fixed, L = 3, EA = 1e5, EI = 2e3, given d = (.002, .001, .003,
//     -.001, -.002, .001): the slope-deflection forces
//       N = EA/L (d1 - d4) = 100 (shortening: compression)
//       V = 12EI/L^3 (d2 - d5) + 6EI/L^2 (r1 + r2) = 8
//       Mi = 6EI/L^2 (d2 - d5) + 4EI/L r1 + 2EI/L r2 = 13.333
//       Mj = 6EI/L^2 (d2 - d5) + 2EI/L r1 + 4EI/L r2 = 10.667
//  2: fixed-fixed, vertical, EA = 2e6, EI = 5e4, alpha = 1.2e-5, depth .5,
//     T1 = 30, T2 = -10, T0 = 15: N = -EA alpha T0 = -360,
//     M = EI alpha (T1 - T2)/depth = 48 (MI = -48, MJ = 48), no shear.
//  3, 4: the same temperatures on a fixed-fixed beam of two members through a
//     free joint: the joint does not move and both members are member 2.
//  5: a cantilever (L = 2) with given d = (.001, ..., .006): the free end
//     takes up the misfit, the forces vanish and joint 9 moves by
//     (d1 - d4, d2 + L r1 - d5, r1 - r2) = (-.003, .003, -.003).
//  6: a cantilever (L = 3), alpha = 1e-5, depth .3, T1 = 20, T2 = -10, T0 = 10:
//     curvature k = alpha (T1 - T2)/depth = 1e-3; the tip moves by
//     u = alpha T0 L = 3e-4, v = k L^2/2 = 4.5e-3, f = k L = 3e-3, unloaded.
TEST(Imposed, DisplacementsAndTemperatures) {
  const std::string data = frame_file("IMPOSED.DAT");
  const Model model = parse_model(data);
  const Outcome out = run_named("IMPOSED", data);
  ASSERT_EQ(out.status, 0) << out.console;
  const Tables t = read_tables(out.console, model.MJ, model.MI);
  const double scale = 360;
  expect_forces(t, 1, {-100, 8, -40.0 / 3, -100, 8, -32.0 / 3}, scale);
  for (int m : {2, 3, 4})
    expect_forces(t, m, {-360, 0, -48, -360, 0, 48}, scale);
  expect_forces(t, 5, {0, 0, 0, 0, 0, 0}, scale);
  expect_forces(t, 6, {0, 0, 0, 0, 0, 0}, scale);
  // Joint 6 receives equal and opposite fixed-end forces from members 3 and
  // 4, so its load is exactly zero and so is its displacement.
  EXPECT_EQ(t.d_lines[5], "      6    .0000E+00    .0000E+00    .0000E+00");
  expect_displacements(t, 9, {-0.003, 0.003, -0.003}, 0.005);
  expect_displacements(t, 11, {3e-4, 4.5e-3, 3e-3}, 0.005);

  // The extra data reach the result file in record order, between the echo
  // and the tables (formats "(1X,'CN(',I3,')=')", "(1X,20(/1X,6E12.3))" and
  // "(1X,'T1=',F7.2,'    T2=',F7.2,'    T0=',F7.2)", rendered by hand).
  const std::string temperatures = " T1=  30.00    T2= -10.00    T0=  15.00\n";
  const std::string extra = crlf(
      " CN(  1)=\n"
      " \n"
      "     .200E-02    .100E-02    .300E-02   -.100E-02   -.200E-02    "
      ".100E-02\n"
      " \n" +
      temperatures + temperatures + temperatures +
      " CN(  5)=\n"
      " \n"
      "     .100E-02    .200E-02    .300E-02    .400E-02    .500E-02    "
      ".600E-02\n"
      " \n"
      " T1=  20.00    T2= -10.00    T0=  10.00\n"
      "       I       NX             NY             NF\n");
  const std::string& result = out.files.at("IMPOSED.OUT");
  EXPECT_NE(
      result.find(crlf("  6.0     .800E+01     .100E-04     .300E+00\n \n") +
                  extra),
      std::string::npos)
      << result;
  expect_equilibrium(model, t, 1e-5);
}

// ---------------------------------------------------------------------------
// An internal hinge: joint 3 lies on joint 2 and shares its x and y (codes
// 2 2 1) but rotates on its own. Member 1 (joint 1, held, to joint 2; L1 = 3)
// is a cantilever; member 2 (joint 3 to joint 4 on a roller; L2 = 4) is
// simply supported on the hinge and the roller. EI = 1e4 for both.
// Loads: on member 2 a uniform 6 down over its length (record 1) and 8 down
// at 1 (record 3); on member 1, 4 down at 1 (record 2); 2 down at joint 3.
// Member 2's records are not consecutive: two rows, both belong to it.
//   Member 2: hinge reaction (24*2 + 8*3)/4 = 18, roller 24 + 8 - 18 = 14,
//   no end moments.
//   Member 1: tip load 18 + 2 = 20; root shear 24, root moment
//   -(4*1 + 20*3) = -64.
//   Tip of the cantilever: v = -(20*27/(3EI) + 4*1*(9 - 1)/(6EI)) = -.0185333,
//   rotation -(20*9/(2EI) + 4*1/(2EI)) = -.0092.
//   Member 2 end rotations: rigid .0185333/4 = .00463333 plus the simply
//   supported ones: uniform -+ qL^3/24EI = .0016, point force
//   -Pb(L^2-b^2)/6LEI = -.0007 and +Pa(L^2-a^2)/6LEI = .0005; so joint 3
//   turns .00233333 and joint 4 .00673333.
TEST(Hinge, SharedTranslationsOwnRotation) {
  const std::string data = frame_file("HINGE.DAT");
  const Model model = parse_model(data);
  const Tables t = run_and_read("HINGE", data, model);
  ASSERT_EQ(t.f.size(), 2u);
  expect_forces(t, 1, {0, 24, -64, 0, 20, 0}, 64);
  expect_forces(t, 2, {0, 18, 0, 0, -14, 0}, 64);
  const double scale = 0.02;
  expect_displacements(t, 2, {0, -0.0185333333, -0.0092}, scale);
  expect_displacements(t, 3, {0, -0.0185333333, 0.0023333333}, scale);
  expect_displacements(t, 4, {0, 0, 0.0067333333}, scale);
  // One equation, one printed value.
  EXPECT_EQ(t.d_lines[1].substr(0, 33).substr(7),
            t.d_lines[2].substr(0, 33).substr(7));
  expect_equilibrium(model, t, 1e-5);
}

// ---------------------------------------------------------------------------
// The largest model the store held before it grew to 99 joints, 99 members
// and 999 load records and rows: 40 joints, 40 members, 40 joint-load
// records, 100 member-load records in 40 runs (40 rows of fixed-end forces),
// and a skyline of exactly 4000 entries, which was then its capacity.
//
// Layout: bottom joints 1..20 at (2(k-1), 0) in a chain, top joints 21..40 at
// (2(k-1), 3) on posts from the bottom joint below, except that the post of
// joint 36 rises from joint 6 and one brace runs from joint 4 to joint 39.
// Joint 1 is held, joint 4 is free in x only, the rest are free: 115
// equations. The long members reach far back in the numbering, which is what
// fills the skyline to exactly 4000 (checked below from the numbering rules).

struct Largest {
  std::string data;
  std::vector<std::array<int, 3>> codes;
  std::vector<std::array<int, 2>> members;
};

Largest largest_model(int joints) {
  Largest g;
  std::ostringstream out;
  auto line = [&out] { out << "\r\n"; };
  for (int k = 1; k <= joints; ++k) {
    std::array<int, 3> c = {1, 1, 1};
    if (k == 1) c = {0, 0, 0};
    if (k == 4) c = {1, 0, 0};
    g.codes.push_back(c);
  }
  for (int k = 1; k <= 19; ++k) g.members.push_back({k, k + 1});
  for (int k = 1; k <= 20; ++k) g.members.push_back({k == 16 ? 6 : k, k + 20});
  g.members.push_back({4, 39});

  out << "40 " << joints << " 40 40 100";
  line();
  for (const auto& c : g.codes)
    out << c[0] << " " << c[1] << " " << c[2] << "  ";
  line();
  for (const auto& m : g.members) out << m[0] << " " << m[1] << "  ";
  line();
  for (int k = 1; k <= joints; ++k)
    out << (k <= 20   ? 2 * (k - 1)
            : k <= 40 ? 2 * (k - 21)
                      : 40)
        << " " << (k > 20 && k <= 40 ? 3 : 0) << "  ";
  line();
  for (int m = 1; m <= 40; ++m) out << "1E6 1E6  ";
  line();
  for (int j = 1; j <= 40; ++j) {
    out << j << " " << ((j % 5) - 2) * 1.5 << " " << -(j % 3 + 1) << " "
        << (j % 4 - 1.5) * 0.5;
    line();
  }
  // Three records for members 1..20, two for 21..40, the types in turn 1..8.
  std::string extra;
  int r = 0;
  for (int m = 1; m <= 40; ++m) {
    for (int n = 0; n < (m <= 20 ? 3 : 2); ++n, ++r) {
      const int type = r % 8 + 1;
      out << m << " " << type << " ";
      switch (type) {
        case 1:
        case 5:
          out << "1 " << -(2 + r % 3);
          break;
        case 2:
          out << "1 1.5";
          break;
        case 3:
        case 4:
        case 6:
          out << "1.5 " << -(2 + r % 3);
          break;
        case 7:
          out << "0 0";
          extra += "0.0001 -0.0002 0.0003 0.0002 0.0001 -0.0001\r\n";
          break;
        case 8:
          out << "1e-05 0.3";
          extra += "10 -5 3\r\n";
          break;
      }
      line();
    }
  }
  out << extra;
  g.data = out.str();
  return g;
}

// Skyline length by the profile rules: the height of equation c reaches up to
// the smallest equation that shares a member with it.
int skyline_length(const Largest& g) {
  std::vector<std::array<int, 3>> eq(g.codes.size());
  int N = 0;
  for (std::size_t i = 0; i < g.codes.size(); ++i)
    for (int d = 0; d < 3; ++d)
      eq[i][d] = g.codes[i][d] == 0   ? 0
                 : g.codes[i][d] == 1 ? ++N
                                      : eq[g.codes[i][d] - 1][d];
  std::vector<int> top(N + 1);
  for (int c = 1; c <= N; ++c) top[c] = c;
  for (const auto& m : g.members) {
    std::vector<int> lv;
    for (int e = 0; e < 2; ++e)
      for (int d = 0; d < 3; ++d)
        if (eq[m[e] - 1][d] != 0) lv.push_back(eq[m[e] - 1][d]);
    for (int a : lv)
      for (int b : lv) top[a] = std::min(top[a], b);
  }
  int total = 0;
  for (int c = 1; c <= N; ++c) total += c - top[c] + 1;
  return total;
}

TEST(Largest, FillsTheStoreAndBalances) {
  const Largest g = largest_model(40);
  ASSERT_EQ(skyline_length(g), 4000);
  const Model model = parse_model(g.data);
  ASSERT_EQ(model.PN, 100);
  const Outcome out = run_named("BIG", g.data);
  ASSERT_EQ(out.status, 0) << out.console.substr(
      out.console.size() > 2000 ? out.console.size() - 2000 : 0);
  // 115 equations; A(115) = 4000 does not fit its I3 field.
  EXPECT_NE(out.console.find("\r\nN=115\r\n"), std::string::npos);
  EXPECT_NE(out.console.find("A(115)=***"), std::string::npos);
  const std::string& result = out.files.at("BIG.OUT");
  EXPECT_NE(result.find(" MI= 40  MJ= 40  PI= 40  PJ= 40  PN=100\r\n"),
            std::string::npos);
  expect_same_tables_in_result(out.console, result);
  const Tables t = read_tables(out.console, model.MJ, model.MI);
  ASSERT_EQ(t.f.size(), 40u);
  // The far end of the chain moves by about .23 as a rigid body, so the
  // terms of KM DL reach 12EI/L^3 * .23 = 3.5e5, where a single-precision
  // step is .03: end forces there carry errors of about .1, some 1e-4 of the
  // largest force (1500). Missing member loads (2 to 6 each) still show.
  expect_equilibrium(model, t, 1e-4);
  // Joint 1 is held; joint 4 keeps only its x.
  EXPECT_EQ(t.d_lines[0], "      1    .0000E+00    .0000E+00    .0000E+00");
  EXPECT_EQ(t.d_lines[3].substr(20), "    .0000E+00    .0000E+00");
}

// The same frame with as many joints as the store holds and one more: the
// counts are refused before anything else is read.
TEST(Largest, OneJointTooManyIsRefused) {
  const Largest g = largest_model(pframe::MAXJNT + 1);
  const Outcome out = run_named("BIG", g.data);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.console.find("  Error Code 1301"), std::string::npos)
      << out.console;
  EXPECT_EQ(out.console.find("R("), std::string::npos)
      << "nothing after the input";
}

}  // namespace
