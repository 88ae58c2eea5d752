// The member chain's condensation and the sum of axial forces against their
// plain forms, written out here as a reader checks them: every entry of the
// nine motions condensed, and each side's piece at a cut sought from the
// member's start. They must agree bit for bit (signs of zero, infinities
// and NaN included) on random chains over many orders of magnitude, with
// zero stiffnesses, forces of both signs and values near the end of the
// double range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "frame/stability.h"

namespace audit {
namespace {

// Joins the pieces one at a time: k, the chain so far, and the next piece share a joint, whose
// three motions are eliminated to leave a 6 by 6 matrix again. clamped_below sums the pieces' own
// counts and one for each negative pivot.
Matrix6 plain_chain(const AxialForce& pieces, double length, double ea,
                    double ei, double scale, int& clamped_below) {
  clamped_below = 0;
  int count = 0;
  if (pieces.size() == 1)
    return tangent_stiffness(length, ea, ei, scale * pieces[0].n, clamped_below);
  double sum = 0;
  for (const AxialPiece& p : pieces) sum += p.length;
  // The pieces' lengths count only as proportions: lengths 1 and 3 on a member of length 8 give a
  // share of 2 and stand for 2 and 6.
  const double share = length / sum;
  Matrix6 k = tangent_stiffness(share * pieces.at(0).length, ea, ei,
                                scale * pieces[0].n, count);
  clamped_below += count;
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    const Matrix6 q = tangent_stiffness(share * pieces[p].length, ea, ei,
                                        scale * pieces[p].n, count);
    clamped_below += count;
    double m[9][9] = {};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) m[r][c] = k[r][c];
    // Motions 0 to 2 are the chain's start, 3 to 5 the shared joint, 6 to 8 the new piece's end.
    // The two matrices overlap at 3 to 5, hence the addition.
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) m[3 + r][3 + c] += q[r][c];
    bool gone[9] = {};
    for (int s = 3; s < 6; ++s) {
      const double pivot = m[s][s];
      // Marked before the pivot is tested, so a motion with a zero pivot is dropped too, without
      // elimination or count.
      gone[s] = true;
      if (pivot == 0) continue;
      if (pivot < 0) ++clamped_below;
      for (int r = 0; r < 9; ++r) {
        // Skipping a zero entry also affects the result: zero times an infinite m[s][c] would put
        // NaN into the row.
        if (gone[r] || m[r][s] == 0) continue;
        const double f = m[r][s] / pivot;
        for (int c = 0; c < 9; ++c)
          if (!gone[c]) m[r][c] -= f * m[s][c];
      }
    }
    const int keep[6] = {0, 1, 2, 6, 7, 8};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) k[r][c] = m[keep[r]][keep[c]];
  }
  return k;
}

// Adds factor times term to sum, member by member, on the cuts of both. Pieces 4 and 6 plus pieces
// 1 and 1 (stretched by 10/2) have cuts at 0, 4, 5 and 10, so the sum has pieces 4, 1 and 5.
void plain_add(std::vector<AxialForce>& sum, const std::vector<AxialForce>& term,
               double factor) {
  // The first term is copied with its own cuts, so even pieces shorter than the cut tolerance stay
  // in it.
  if (sum.empty()) {
    sum = term;
    for (AxialForce& f : sum)
      for (AxialPiece& p : f) p.n *= factor;
    return;
  }
  for (std::size_t m = 0; m < sum.size(); ++m) {
    const AxialForce& a = sum[m];
    const AxialForce& b = term.at(m);
    std::vector<double> cuts{0};
    double x = 0;
    for (const AxialPiece& p : a) cuts.push_back(x += p.length);
    const double L = x;
    double y = 0, ly = 0;
    for (const AxialPiece& p : b) ly += p.length;
    for (const AxialPiece& p : b) cuts.push_back((y += p.length) * L / ly);
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> at;
    // Each cut is measured from the last one kept, not from its neighbour, so a run of close cuts
    // cannot vanish whole.
    for (double c : cuts)
      if (at.empty() || c - at.back() > 1e-12 * L) at.push_back(c);
    // The last cut kept may lie a rounding away from L; setting it to L preserves the member's
    // length.
    at.back() = L;
    // The force of the piece that holds t. Callers pass midpoints between cuts, clear of the ends
    // where rounding could pick the wrong side; the last piece answers if the summed lengths fall
    // short of t.
    const auto force = [](const AxialForce& pieces, double t, double scale) {
      double s = 0;
      for (const AxialPiece& p : pieces) {
        s += p.length * scale;
        if (t < s) return p.n;
      }
      return pieces.back().n;
    };
    AxialForce out;
    for (std::size_t k = 0; k + 1 < at.size(); ++k) {
      const double mid = 0.5 * (at[k] + at[k + 1]);
      out.push_back({at[k + 1] - at[k],
                     force(a, mid, 1) + factor * force(b, mid, L / ly)});
    }
    // Stored only now, because a refers to sum[m] and is read until the last piece is made.
    sum[m] = out;
  }
}

// Unlike ==, this tells 0 from -0 and accepts a NaN against the same NaN.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A value of a random sign over many orders of magnitude, now and then one
// of the awkward ones.
double awkward(std::mt19937_64& rng, double lo_exp, double hi_exp) {
  std::uniform_real_distribution<double> u(0, 1);
  const double pick = u(rng);
  if (pick < 0.04) return 0.0;
  if (pick < 0.06) return -0.0;
  if (pick < 0.07) return 1e300;
  if (pick < 0.08) return HUGE_VAL;
  const double v = std::pow(10.0, lo_exp + (hi_exp - lo_exp) * u(rng));
  return u(rng) < 0.5 ? -v : v;
}

TEST(StabilityFastForms, ChainCondensedAsEveryEntry) {
  std::mt19937_64 rng(20270104);
  std::uniform_real_distribution<double> u(0, 1);
  int nonfinite = 0, negative = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    const int count = 2 + static_cast<int>(u(rng) * 28);
    AxialForce pieces;
    // The factor 0 gives more than plain zeros: a negative force becomes -0 and an infinite one
    // NaN.
    for (int p = 0; p < count; ++p)
      pieces.push_back({0.01 + u(rng), awkward(rng, -3, 6) * (u(rng) < 0.1 ? 0 : 1)});
    const double length = std::pow(10.0, -1 + 3 * u(rng));
    const double ea = u(rng) < 0.05 ? 0 : std::fabs(awkward(rng, 0, 12));
    const double ei = u(rng) < 0.08 ? 0 : std::fabs(awkward(rng, -2, 10));
    const double scale = u(rng) < 0.05 ? 0 : std::fabs(awkward(rng, -3, 4));
    // The counts start unequal, so a form that never sets its count cannot pass by chance.
    int fast_count = -1, plain_count = -2;
    const Matrix6 fast = tangent_stiffness(pieces, length, ea, ei, scale, fast_count);
    const Matrix6 plain = plain_chain(pieces, length, ea, ei, scale, plain_count);
    EXPECT_EQ(fast_count, plain_count) << "trial " << trial;
    bool finite = true;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) {
        finite = finite && std::isfinite(plain[r][c]);
        ASSERT_TRUE(same_bits(fast[r][c], plain[r][c]))
            << "trial " << trial << " entry " << r << "," << c << ": "
            << fast[r][c] << " against " << plain[r][c];
      }
    nonfinite += !finite;
    negative += plain_count > 0;
  }
  // Both ways of ending are met.
  EXPECT_GE(nonfinite, 20);
  // Without these minimums the comparison could pass on tame chains alone, never reaching a
  // negative pivot or a nonfinite entry.
  EXPECT_GE(negative, 200);
}

TEST(StabilityFastForms, SumsOfForcesCutAsFromTheStart) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 3000; ++trial) {
    const int members = 1 + static_cast<int>(u(rng) * 5);
    // Every call draws new member lengths, so later terms must be stretched to the length the sum
    // already has.
    const auto random_forces = [&] {
      std::vector<AxialForce> f(members);
      for (int m = 0; m < members; ++m) {
        const int count = 1 + static_cast<int>(u(rng) * (u(rng) < 0.5 ? 2 : 30));
        const double L = 1 + 9 * u(rng);
        for (int p = 0; p < count; ++p) {
          // Now and then a piece far shorter than the tolerance of a cut.
          const double share = u(rng) < 0.05 ? 1e-14 : u(rng);
          f[m].push_back({share * L / count, awkward(rng, -2, 5)});
        }
      }
      return f;
    };
    // Both sums start empty: the first term takes the copying branch, and later ones are cut
    // against the result so far, carrying any difference forward.
    std::vector<AxialForce> fast, plain;
    const int terms = 1 + static_cast<int>(u(rng) * 6);
    for (int t = 0; t < terms; ++t) {
      const std::vector<AxialForce> term = random_forces();
      const double factor = awkward(rng, -1, 1);
      add_forces(fast, term, factor);
      plain_add(plain, term, factor);
    }
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t m = 0; m < fast.size(); ++m) {
      // The sizes must agree first, since the loop below indexes both by the same p.
      ASSERT_EQ(fast[m].size(), plain[m].size()) << "trial " << trial;
      for (std::size_t p = 0; p < fast[m].size(); ++p) {
        ASSERT_TRUE(same_bits(fast[m][p].length, plain[m][p].length)) << "trial " << trial;
        ASSERT_TRUE(same_bits(fast[m][p].n, plain[m][p].n)) << "trial " << trial;
      }
    }
  }
}

}  // namespace
}  // namespace audit
