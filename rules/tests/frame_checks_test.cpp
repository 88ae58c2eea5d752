// The findings about the frame as a whole, on data files whose answers are
// known by hand: clean frames that must stay silent (each with a value from
// statics or a beam table, to show that the file is the frame it says), the
// real losses of precision, the mechanisms (by their kinematics) and the
// measures the findings stand on.
#include "rules/frame_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace audit {
namespace {

namespace fs = std::filesystem;

const std::string kFrames = AUDIT_FRAMES;
const std::string kRepo = REPO;

Analysis quiet(const std::string& file) {
  const int sink = ::open("/dev/null", O_WRONLY);
  Analysis a = analyse(file, sink);
  ::close(sink);
  return a;
}

// Places that tell joints and members apart: joint j's codes on line 100 + j,
// member m's ends on line 200 + m.
Places numbered_places(const Frame& f) {
  Places p;
  for (std::size_t j = 1; j <= f.joints.size(); ++j)
    p.joint_codes.push_back({static_cast<int>(100 + j), 1});
  for (std::size_t m = 1; m <= f.members.size(); ++m)
    p.member_ends.push_back({static_cast<int>(200 + m), 1});
  return p;
}

std::string describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings)
    out += std::string(f.rule->name) + " at " + std::to_string(f.where.line) +
           ": " + f.message + "\n";
  return out;
}

// The analysis program run on `file` as a user runs it, typed names; its
// error code, or 0 where it ends without a report.
int pframe_code(const std::string& file) {
  const fs::path dir =
      fs::temp_directory_path() / ("audit_run_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(file, dir / "X.DAT", fs::copy_options::overwrite_existing);
  const std::string command = "cd '" + dir.string() +
                              "' && printf 'X.DAT\\r\\nX.OUT\\r\\n' | '" +
                              PFRAME_BINARY + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string console;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    console.append(buffer, n);
  pclose(pipe);
  fs::remove_all(dir);
  const std::size_t at = console.find("Error Code ");
  return at == std::string::npos ? 0 : std::stoi(console.substr(at + 11));
}

// A frame from one of the small fixture files here, read by the rules the
// README gives (numbers apart by blanks, each group on lines of its own,
// text after a group's last value ignored). The drawing companion's run
// keeps no frame where the analysis program ends with a report, and the
// mechanisms that end so must still be found.
Frame read_fixture(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  auto group = [&](std::size_t count) {
    std::vector<double> v;
    while (v.size() < count && std::getline(in, line)) {
      std::istringstream words(line);
      double x;
      while (v.size() < count && words >> x) v.push_back(x);
    }
    return v;
  };
  const auto c = group(5);
  const int mi = static_cast<int>(c[0]), mj = static_cast<int>(c[1]),
            pj = static_cast<int>(c[3]), pn = static_cast<int>(c[4]);
  Frame f;
  const auto codes = group(3 * mj), ends = group(2 * mi), xy = group(2 * mj),
             stiff = group(2 * mi), jl = group(4 * pj), ml = group(4 * pn);
  for (int j = 0; j < mj; ++j)
    f.joints.push_back(
        {xy[2 * j],
         xy[2 * j + 1],
         {static_cast<int>(codes[3 * j]), static_cast<int>(codes[3 * j + 1]),
          static_cast<int>(codes[3 * j + 2])}});
  for (int m = 0; m < mi; ++m)
    f.members.push_back({static_cast<int>(ends[2 * m]),
                         static_cast<int>(ends[2 * m + 1]), stiff[2 * m],
                         stiff[2 * m + 1]});
  for (int r = 0; r < pj; ++r)
    f.joint_loads.push_back({static_cast<int>(jl[4 * r]), jl[4 * r + 1],
                             jl[4 * r + 2], jl[4 * r + 3]});
  for (int r = 0; r < pn; ++r) {
    MemberLoad l;
    l.member = static_cast<int>(ml[4 * r]);
    l.kind = pframe::acting_kind(static_cast<int>(ml[4 * r + 1]));
    l.a = ml[4 * r + 2];
    l.q = ml[4 * r + 3];
    f.member_loads.push_back(l);
  }
  for (MemberLoad& l : f.member_loads) {
    if (l.kind == LoadKind::kImposed) {
      const auto d = group(6);
      std::copy(d.begin(), d.end(), l.imposed.begin());
    } else if (l.kind == LoadKind::kThermal) {
      const auto t = group(3);
      l.t1 = t[0], l.t2 = t[1], l.t0 = t[2];
    }
  }
  return f;
}

// ---------------------------------------------------------------------------
// No false alarm.

enum Table { kDisplacement, kForce };
struct Known {
  const char* file;
  Table table;
  int index, component;  // joint or member; NX NY NF or NI QI MI NJ QJ MJ
  double expected, tolerance;
  const char* how;
};

// Units kN and m; EA 1E6 and EI 1E4 unless a file says otherwise.
const Known kClean[] = {
    {"ss_central", kDisplacement, 1, 2, -1e-3, 1e-7,
     "end rotation -PL^2/16EI, P = 10, L = 4"},
    {"ss_central", kForce, 1, 1, 5, 1e-3, "reaction P/2"},
    {"ss_offcentre", kDisplacement, 1, 2, -1.6e-3, 1e-7,
     "end rotation -Pab(L+b)/6LEI, a = 2, b = 3"},
    {"ss_offcentre", kForce, 1, 1, 6, 1e-3, "reaction Pb/L"},
    {"ss_partial_uniform", kForce, 1, 1, 8, 1e-3,
     "12 at 2 m from end i: 12 x 4/6"},
    {"ss_partial_uniform", kForce, 1, 4, -4, 1e-3, "Q(L) = 8 - 12"},
    {"ss_rising", kForce, 1, 1, 6, 1e-3, "18 at 4 m from end i: 18 x 2/6"},
    {"ss_rising", kForce, 1, 4, -12, 1e-3, "Q(L) = 6 - 18"},
    {"ss_couple", kForce, 1, 1, 2, 1e-3, "reactions -C/L and C/L, C = 8"},
    {"ss_couple", kForce, 1, 4, 2, 1e-3, "no transverse force: QJ = QI"},
    {"propped", kForce, 1, 1, 12.5, 1e-3, "5wL/8, w = 5, L = 4"},
    {"propped", kForce, 1, 2, -10, 1e-3, "clamp moment wL^2/8"},
    {"propped", kDisplacement, 2, 2, 6.6667e-4, 1e-7,
     "prop rotation wL^3/48EI"},
    {"two_span", kForce, 1, 1, 15, 1e-3, "end reaction 3wL/8, w = 10, L = 4"},
    {"two_span", kForce, 2, 1, 25, 1e-3, "half the middle reaction 10wL/8"},
    {"portal_fixed", kForce, 1, 1, 5, 1e-3,
     "sway load 5 + 5, antisymmetric: each column carries 5"},
    {"portal_fixed", kForce, 3, 1, 5, 1e-3, "the other column"},
    {"portal_pinned", kForce, 1, 1, 5, 1e-3, "antisymmetric: 5 each"},
    {"portal_pinned", kForce, 1, 2, 0, 1e-3, "a pin takes no moment"},
    {"portal_pinned", kForce, 1, 5, -20, 1e-3,
     "column top: M(4) = 5 x 4 = -MJ, since dM/dx = Q = QI, M(0) = MI"},
    {"gable", kForce, 1, 0, -10, 1e-3, "symmetric: each column carries 20/2"},
    {"gable", kForce, 4, 0, -10, 1e-3, "the other column"},
    {"inclined_cantilever", kDisplacement, 2, 0, 0.019976, 1e-6,
     "axial 8 x 5/EA, across 6 x 125/3EI, turned through 3:4"},
    {"inclined_cantilever", kDisplacement, 2, 1, -0.015032, 1e-6, "the same"},
    {"inclined_cantilever", kDisplacement, 2, 2, -7.5e-3, 1e-7, "6 x 25/2EI"},
    {"inclined_ssb", kForce, 1, 1, 5, 1e-3, "half of 10 across the member"},
    {"inclined_ssb", kForce, 1, 0, 3.75, 1e-3,
     "pin (-6, 1.75) by moments about it, along the member"},
    {"hinge_linked", kForce, 1, 1, 4, 1e-3, "the hinge carries 8/2"},
    {"hinge_linked", kForce, 1, 2, -12, 1e-3, "4 x 3 at the clamp"},
    {"settlement", kForce, 1, 1, 4.6875, 1e-3,
     "the prop pulls the tip 0.01 down: 3EI 0.01/L^3"},
    {"settlement", kDisplacement, 2, 2, -3.75e-3, 1e-7, "PL^2/2EI"},
    {"temperature_cantilever", kDisplacement, 2, 1, 6.4e-3, 1e-7,
     "curvature alpha (T1 - T2)/h = 8E-4, kL^2/2"},
    {"temperature_cantilever", kDisplacement, 2, 2, 3.2e-3, 1e-7, "kL"},
    {"temperature_cantilever", kForce, 1, 2, 0, 1e-3, "free to bend: no M"},
    // The same in N and m, EI 2E8: rounding leaves shears of some .007 where
    // there are none, against moments of 1.92E+05.
    {"temperature_cantilever_newtons", kDisplacement, 2, 2, 3.84e-3, 1e-7,
     "curvature 1.2E-5 x 40/0.5 = 9.6E-4, times L"},
    {"temperature_clamped", kDisplacement, 2, 0, 0, 0,
     "two equal members: their fixed-end forces cancel at joint 2"},
    {"temperature_clamped", kForce, 1, 0, -200, 1e-3, "-EA alpha T0"},
    {"braced", kForce, 3, 0, -7.5, 1e-3,
     "moments about joint 1: 10 x 3/4 down the column at joint 4"},
    // Single precision keeps 3 to 4 digits of this one: NY prints .3333E-01
    // (one unit of its last place is 1E-5), MI -9.998.
    {"cantilever10", kDisplacement, 11, 1, -1.0 / 30, 1e-5,
     "-PL^3/3EI, P = 1, L = 10"},
    {"cantilever10", kForce, 1, 2, -10, 5e-3, "PL at the clamp"},
    {"cantilever_kn", kDisplacement, 2, 1, -20.0 * 216 / (3 * 1.755e4), 5e-6,
     "PL^3/3EI, P = 20 kN, L = 6 m, EI = 1.755E4 kN m2: 82 mm"},
    // An IPE 300 in kN and m, EA 1.1298E6 and EI 1.75476E4, both ends held,
    // two equal members whose fixed-end forces cancel at joint 2.
    {"temperature_fire", kForce, 1, 0, -6778.8, 0.5,
     "-EA alpha T0 = -1.1298E6 x 1.2E-5 x 500"},
    {"temperature_fire", kForce, 1, 2, -70.1904, 0.01,
     "-(T1 - T2) EI alpha / h = -100 x 1.75476E4 x 1.2E-5 / 0.3"},
    {"annotated_portal", kForce, 1, 0, -28.339, 1e-3,
     "the bundled portal with comments: NI of member 1 in its golden table"},
    // Frames of realistic size and units, each against a closed form.
    {"bracket_nmm", kDisplacement, 2, 1, -5000.0 * 512e6 / (3 * 1.8249e12), 1e-5,
     "-PL^3/3EI in N and mm: P = 5000, L = 800, EI = 1.8249E12: 0.4676 mm"},
    {"bracket_nmm", kForce, 1, 2, -4e6, 5, "PL at the clamp"},
    {"three_spans", kForce, 1, 1, 20, 1e-3, "three equal spans: end reaction 0.4wL"},
    {"three_spans", kForce, 1, 5, 25, 1e-3, "moment over the first support 0.1wL^2"},
    {"fixed_beam_four", kForce, 1, 2, -36, 1e-3, "clamp moment wL^2/12, w = 12, L = 6"},
    {"fixed_beam_four", kDisplacement, 3, 1, -12.0 * 1296 / (384 * 4e4), 1e-7,
     "midspan wL^4/384EI"},
    {"four_bays_eight_storeys", kDisplacement, 13, 0, 0, 1e-9,
     "the middle column is the axis of symmetry: no sway under symmetric load"},
    {"four_bays_eight_storeys", kForce, 3, 2, 0, 1e-3,
     "and its foot takes no moment"},
    {"truss_linked_pins", kForce, 1, 0, 11.25, 1e-3,
     "the tie: apex load 30 over 2 x 4/5 is 18.75 along each rafter, 18.75 x 3/5"},
    {"truss_linked_pins", kForce, 2, 0, -18.75, 1e-3, "a rafter, in compression"},
    {"truss_linked_pins", kForce, 2, 2, 0, 1e-6, "linked pins: no moment"},
    {"settlement_two_spans", kForce, 1, 5, -12, 1e-3,
     "the middle support settles d: M = 3EId/L^2 = 3 x 1E4 x 0.01/25"},
    {"settlement_two_spans", kForce, 1, 1, 2.4, 1e-3, "the end reactions M/L"},
    {"temperature_propped", kForce, 1, 1, 8.1, 1e-3,
     "prop force 3EIk/2L, k = 1.2E-5 x 30/0.4 = 9E-4"},
    {"temperature_propped", kForce, 1, 2, -40.5, 1e-3, "its moment at the clamp, 8.1 x 5"},
    {"three_storeys_sway", kForce, 1, 1, 6, 0.01,
     "two equal columns share the storey shear 12 by antisymmetry (the top "
     "beam's axial strain aside: 4E-04 of it)"},
    {"three_storeys_sway", kForce, 5, 1, 6, 0.05, "and in the top storey"},
    {"ss_rising_nmm", kForce, 1, 1, 3000, 1e-2,
     "rising load to 20 N/mm over 900 mm: W = 9000, W/3 at end i"},
    {"ss_rising_nmm", kForce, 1, 4, -6000, 1e-2, "2W/3 at end j"},
    {"bar_imposed_axial", kForce, 1, 0, 250, 1e-3,
     "two equal bars in series share d: EA d/2L = 2E6 x 0.001/8"},
    {"bar_imposed_axial", kDisplacement, 2, 0, -5e-4, 1e-9,
     "joint 2 moves d/2 back, so that both bars stretch by d/2"},
};

TEST(CleanFrames, ValuesByHand) {
  for (const Known& k : kClean) {
    const Analysis a = quiet(kFrames + "/clean/" + k.file + ".dat");
    ASSERT_EQ(a.status, 0) << k.file;
    const double got = k.table == kDisplacement
                           ? a.displacement.at(k.index - 1)[k.component]
                           : a.printed.at(k.index - 1)[k.component];
    EXPECT_NEAR(got, k.expected, k.tolerance) << k.file << ": " << k.how;
  }
}

std::vector<std::string> clean_files() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kFrames + "/clean"))
    files.push_back(e.path().string());
  for (const char* dir : {"/examples", "/tests/frames"})
    for (const auto& e : fs::directory_iterator(kRepo + dir))
      if (e.path().extension() == ".DAT") files.push_back(e.path().string());
  for (const auto& e : fs::directory_iterator(kRepo + "/tests/golden"))
    if (fs::exists(e.path() / "before"))
      for (const auto& f : fs::directory_iterator(e.path() / "before"))
        if (f.path().extension() == ".DAT") files.push_back(f.path().string());
  return files;
}

TEST(CleanFrames, NoFindingAtAll) {
  const std::vector<std::string> files = clean_files();
  EXPECT_GE(files.size(), 25u);  // the table here, the examples, the goldens
  // Two sound frames near their buckling load, whose warning is the only
  // finding: the golden column at pi^2 EI/(4 L^2 P) = pi^2 100/(4 4 50) =
  // 1.234, the heated clamped beam at 4 pi^2 EI/L^2 over EA a T0 =
  // 4 pi^2 1.75476E4/36 / (1.1298E6 1.2E-5 500) = 2.839.
  const struct {
    const char* file;
    const char* words;
  } near[] = {{"/COLUMN.DAT", "alpha_cr = 1.234 is below 10"},
              {"/temperature_fire.dat", "alpha_cr = 2.839 is below 10"}};
  for (const std::string& file : files) {
    const Analysis a = quiet(file);
    if (a.status != 0) continue;  // the goldens of a missing file
    auto findings = frame_findings(a, numbered_places(a.frame));
    for (const auto& n : near) {
      const std::string end = n.file;
      if (file.size() < end.size() ||
          file.compare(file.size() - end.size(), end.size(), end) != 0)
        continue;
      ASSERT_EQ(findings.size(), 1u) << file << "\n" << describe(findings);
      EXPECT_TRUE(findings[0].is(RuleId::kNearBuckling));
      EXPECT_NE(findings[0].message.find(n.words), std::string::npos)
          << findings[0].message;
      findings.clear();
    }
    EXPECT_TRUE(findings.empty()) << file << "\n" << describe(findings);
    // Far from the rank tolerance: a clean frame is never near a mechanism.
    EXPECT_GT(free_motion(a.frame).smallest_pivot, 1e4 * kRankTolerance)
        << file;
    const PrecisionCheck p = precision(a.frame, reference_solution(a.frame),
                                       a.displacement, a.printed);
    EXPECT_GE(p.digits(), 3) << file;
  }
}

// ---------------------------------------------------------------------------
// Real losses of precision keep their warning.

// The largest difference of a printed table from its closed form, measured
// as the checker measures it; where it is.
struct Worst {
  double relative = 0;
  bool at_joint = false;
  int where = 0;
};

TEST(Precision, FinelyCutCantileverLosesDigits) {
  // 39 members of 0.25 m, tip load 1 down. Statics: Q = 1 in every member,
  // MI = -(L - x_i), MJ = L - x_j; beam theory: v = -x^2 (3L - x)/6EI,
  // rotation -x (2L - x)/2EI. Scales: force 1, moment 1 x L = 9.75,
  // translation L^3/3EI, rotation L^2/2EI.
  const std::string file = kFrames + "/precision/cantilever39.dat";
  const Analysis a = quiet(file);
  ASSERT_EQ(a.status, 0);
  const double L = 9.75, ei = 1e4, h = 0.25;
  const double translation = L * L * L / (3 * ei), rotation = L * L / (2 * ei);
  Worst worst;
  auto see = [&](double got, double want, double scale, bool joint, int at,
                 double resolution) {
    const double d = std::fabs(got - want);
    if (d > resolution && d / scale > worst.relative)
      worst = {d / scale, joint, at};
  };
  for (int j = 1; j <= 40; ++j) {
    const double x = (j - 1) * h;
    const auto& d = a.displacement[j - 1];
    const double v = -x * x * (3 * L - x) / (6 * ei),
                 t = -x * (2 * L - x) / (2 * ei);
    see(d[1], v, translation, true, j, displacement_resolution(v));
    see(d[2], t, rotation, true, j, displacement_resolution(t));
  }
  Worst forces;
  std::swap(worst, forces);
  for (int m = 1; m <= 39; ++m) {
    const double xi = (m - 1) * h, xj = m * h;
    const Six want{0, 1, -(L - xi), 0, 1, L - xj};
    for (int c = 0; c < 6; ++c)
      see(a.printed[m - 1][c], want[c], c % 3 == 2 ? L : 1.0, false, m,
          kForceResolution);
  }
  std::swap(worst, forces);
  const Worst& w = forces.relative > worst.relative ? forces : worst;
  ASSERT_GT(w.relative, 1e-3);  // the reported shears of 0.982 to 1.017
  // Trusted while within half a unit of the digit: 5 x 10^-d of the scale.
  const int digits = static_cast<int>(std::floor(std::log10(5 / w.relative)));

  // Slender, and no mechanism by far.
  EXPECT_GT(free_motion(a.frame).smallest_pivot, 1e4 * kRankTolerance);
  const auto findings = frame_findings(a, numbered_places(a.frame));
  ASSERT_EQ(findings.size(), 1u) << describe(findings);
  const Finding& f = findings[0];
  EXPECT_EQ(f.rule->name, "few-digits");
  EXPECT_EQ(f.rule->severity, Severity::kWarning);
  EXPECT_EQ(f.where.line, (w.at_joint ? 100 : 200) + w.where) << f.message;
  EXPECT_NE(
      f.message.find("only " + std::to_string(digits) + " significant digit"),
      std::string::npos)
      << f.message;
  // Cut into pieces only to read values along it: the diagrams do that.
  EXPECT_NE(f.message.find("pframe-plot"), std::string::npos) << f.message;
}

TEST(Precision, SlenderMemberLosesDigits) {
  // One member at 3:4, L = 5, EA 1E7, EI 100, 1 down at the tip: across the
  // member 0.6 gives v = -0.6 L^3/3EI = -0.25, along it -0.8 L/EA = -4E-7;
  // turned to global x: 0.8 x 0.25 - 0.6 x 4E-7. The translation scale is
  // that 0.2 (y: 0.15). Single precision prints NX = .2051E+00.
  const Analysis a = quiet(kRepo + "/plot/tests/data/slender.dat");
  ASSERT_EQ(a.status, 0);
  const double nx = 0.8 * 0.25 - 0.6 * 4e-7;
  const double relative = std::fabs(a.displacement[1][0] - nx) / nx;
  ASSERT_GT(relative, 1e-2);
  EXPECT_GT(free_motion(a.frame).smallest_pivot, 1e4 * kRankTolerance);
  const auto findings = frame_findings(a, numbered_places(a.frame));
  ASSERT_EQ(findings.size(), 1u) << describe(findings);
  const Finding& f = findings[0];
  EXPECT_EQ(f.rule->name, "few-digits");
  EXPECT_EQ(f.where.line, 102) << f.message;  // joint 2, its NX
  EXPECT_NE(f.message.find("joint 2's NX"), std::string::npos) << f.message;
  // 2.5E-2 of it: within 5E-2, not 5E-3.
  EXPECT_NE(f.message.find("only 2 significant digits"), std::string::npos)
      << f.message;
  EXPECT_EQ(f.message.find("pframe-plot"), std::string::npos) << f.message;
}

// The printed field limits what a difference means. One member, L = 4, a
// solution made up by hand: the force scale is 10 (the load), moments 40.
TEST(Precision, PrintedResolutionIsNoLoss) {
  Frame f;
  f.joints = {{0, 0, {0, 0, 1}}, {4, 0, {1, 0, 1}}};
  f.members = {{1, 2, 1e6, 1e4}};
  MemberLoad l;
  l.member = 1, l.kind = LoadKind::kPointForce, l.a = 2, l.q = -10;
  f.member_loads = {l};
  const Solution exact = reference_solution(f);
  ASSERT_TRUE(exact.solved);
  // -PL^2/16EI and QI = P/2 by the beam table.
  EXPECT_NEAR(exact.displacement[0][2], -1e-3, 1e-15);
  EXPECT_NEAR(exact.printed[0][1], 5, 1e-12);

  struct Row {
    int component;
    double change;
    int digits;
    const char* why;
  } rows[] = {
      // d digits while within 5 x 10^-d of the scale.
      {1, 0.0009, 7, "below .001, the last place of F12.3"},
      {1, 0.02, 3, "2E-3 of the force scale 10"},
      {1, 0.08, 2, "8E-3 of it"},
      {1, 0.8, 1, "8E-2 of it"},
      {2, 0.03, 3, "a moment: 7.5E-4 of the moment scale 40"},
      {2, 0.3, 2, "7.5E-3 of it"},
  };
  for (const Row& r : rows) {
    std::vector<Six> printed = exact.printed;
    printed[0][r.component] += r.change;
    const PrecisionCheck p = precision(f, exact, exact.displacement, printed);
    EXPECT_EQ(p.end_forces.digits, r.digits) << r.why;
    EXPECT_EQ(p.digits(), r.digits) << r.why;
    if (r.digits < 7) {
      EXPECT_EQ(p.end_forces.component, r.component);
    }
  }
  // A rotation printed .1000E-02 for 1.00004E-3 differs below its fourth
  // significant digit: E13.4 cannot show it.
  auto d = exact.displacement;
  d[0][2] *= 1.00004;
  EXPECT_EQ(precision(f, exact, d, exact.printed).displacements.digits, 7);
  d[0][2] = exact.displacement[0][2] * 1.08;  // 8E-5 of the rotation 1E-3
  EXPECT_EQ(precision(f, exact, d, exact.printed).displacements.digits, 1);
}

// ---------------------------------------------------------------------------
// Mechanisms.

struct Mechanism {
  const char* file;
  int pframe_code;  // 0: it prints numbers with status 0
  std::vector<JointDirection> unstiffened, moving;
  const char* how;
};

const Mechanism kMechanisms[] = {
    {"pinned_bar",
     0,
     {},
     {{1, 2}, {2, 0}, {2, 1}, {2, 2}},
     "a bar at 3:4 turns about its pin: the tip moves (-4, 3) per radian; "
     "the last pivot is rounding noise and pframe prints -1280 rad"},
    {"pinned_bar_flat",
     2100,
     {},
     {{1, 2}, {2, 1}, {2, 2}},
     "level, it turns about the pin: the tip moves (0, 4) per radian"},
    {"rollers",
     2136,
     {},
     {{1, 0}, {2, 0}},
     "two rollers hold y only: the beam slides in x"},
    {"tied_rollers",
     2136,
     {},
     {{1, 0}, {2, 0}, {3, 0}},
     "rollers all along: the beam slides, joint 3 with joint 2's unknown"},
    {"truss_joint",
     2136,
     {{2, 2}},
     {},
     "bars with EI = 0 hold joint 2 in x and y but not in rotation"},
    {"unstiffened_rotation",
     2136,
     {{3, 2}},
     {},
     "joint 3 shares joint 2's x and y; no member turns it"},
};

TEST(Mechanisms, FoundNamedAndPlaced) {
  for (const Mechanism& k : kMechanisms) {
    const std::string file = kFrames + "/mechanism/" + k.file + ".dat";
    EXPECT_EQ(pframe_code(file), k.pframe_code) << k.file;

    Analysis a = quiet(file);
    EXPECT_EQ(a.status, k.pframe_code == 0 ? 0 : 1) << k.file;
    if (a.status != 0) {  // the run keeps no frame: read it here
      a.complete = true;
      a.frame = read_fixture(file);
    }
    const FreeMotion motion = free_motion(a.frame);
    EXPECT_EQ(motion.unstiffened, k.unstiffened) << k.how;
    EXPECT_EQ(motion.moving, k.moving) << k.how;
    EXPECT_EQ(motion.free, 1) << k.how;
    // What is left is noise, far below the tolerance (none where the row is
    // empty).
    EXPECT_LT(motion.largest_left, 1e-3 * kRankTolerance) << k.how;
    EXPECT_FALSE(reference_solution(a.frame).solved);

    const auto findings = frame_findings(a, numbered_places(a.frame));
    ASSERT_EQ(findings.size(), 1u) << k.file << "\n" << describe(findings);
    const Finding& f = findings[0];
    EXPECT_EQ(f.rule->name, "mechanism");
    EXPECT_EQ(f.rule->severity, Severity::kError);
    const int first =
        k.unstiffened.empty() ? k.moving[0].joint : k.unstiffened[0].joint;
    EXPECT_EQ(f.where.line, 100 + first) << f.message;
    EXPECT_NE(f.message.find("mechanism"), std::string::npos);
    EXPECT_EQ(f.message.find("status 0") != std::string::npos,
              k.pframe_code == 0)
        << f.message;
    if (!k.unstiffened.empty()) {
      EXPECT_NE(f.message.find("no member stiffens it"), std::string::npos)
          << f.message;
    }
  }
  // The words, for one of them: joint by joint, direction by direction.
  const Analysis a = quiet(kFrames + "/mechanism/pinned_bar.dat");
  const auto findings = frame_findings(a, {});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].message.find(
                "joint 1 in rotation; joint 2 in x, y and rotation"),
            std::string::npos)
      << findings[0].message;
  EXPECT_EQ(findings[0].where.line, 0);  // no places: the file as a whole
}

// ---------------------------------------------------------------------------
// End forces too wide for F12.3.

TEST(FieldOverflow, EndForcesThatPrintAsAsterisks) {
  // A cantilever of 20 m in N: 1E6 N at the tip gives MI = -PL = -2E7, which
  // F12.3 cannot hold (-9999999.999 at most); QI = 1E6 fits. In kN, -2E4.
  const Analysis a = quiet(kFrames + "/precision/overflow.dat");
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.printed[0][2], -2e7, 1);
  const auto findings = frame_findings(a, numbered_places(a.frame));
  ASSERT_EQ(findings.size(), 1u) << describe(findings);
  const Finding& f = findings[0];
  EXPECT_EQ(f.rule->name, "field-overflow");
  EXPECT_EQ(f.where.line, 201);
  for (const char* words : {"member 1", "MI", "asterisks", "1000 times", "kN"})
    EXPECT_NE(f.message.find(words), std::string::npos) << f.message;
}

// ---------------------------------------------------------------------------
// The measures.

TEST(Measures, SizeScalesAndStillness) {
  // The gable's joints span 8 across and 6 up.
  EXPECT_EQ(frame_size(read_fixture(kFrames + "/clean/gable.dat")), 8);

  // Simply supported, L = 4, 10 at midspan: no translation at all, end
  // rotations PL^2/16EI = 1E-3; the largest force is the load, the moments
  // (PL/4 = 10 inside, none printed) stay below 10 x 4.
  const Frame beam = read_fixture(kFrames + "/clean/ss_central.dat");
  const Scales s = scales(beam, reference_solution(beam));
  EXPECT_NEAR(s.force, 10, 1e-9);
  EXPECT_NEAR(s.moment, 40, 1e-9);
  EXPECT_NEAR(s.translation, kRoundingOfPlace * 4, 1e-20);
  EXPECT_NEAR(s.rotation, 1e-3, 1e-12);

  // A cantilever under a temperature gradient has no force at all; its
  // fixed-end moments EI alpha (T1 - T2)/h = 8 are the moments it carries,
  // and what rounding leaves of forces is measured against 8 over L = 4.
  const Frame warm =
      read_fixture(kFrames + "/clean/temperature_cantilever.dat");
  const Scales w = scales(warm, reference_solution(warm));
  EXPECT_NEAR(w.moment, 8, 1e-9);
  EXPECT_NEAR(w.force, 8.0 / 4, 1e-9);  // over the frame's size

  // The clamped beam under temperature stays where it is; the beam above
  // moves; a translation at the rounding of a place does not count.
  const Frame clamped =
      read_fixture(kFrames + "/clean/temperature_clamped.dat");
  EXPECT_TRUE(nothing_moves(clamped, reference_solution(clamped).displacement));
  EXPECT_FALSE(nothing_moves(beam, reference_solution(beam).displacement));
  const double limit = kRoundingOfPlace * 4;
  EXPECT_TRUE(nothing_moves(beam, {{0, 0, 0}, {limit, 0, limit / 4}}));
  EXPECT_FALSE(nothing_moves(beam, {{0, 0, 0}, {0, 2 * limit, 0}}));
  EXPECT_FALSE(nothing_moves(beam, {{0, 0, 0}, {0, 0, limit}}));
}

}  // namespace
}  // namespace audit
