// Ties go to the first found: members and joints in their order, the
// largest before the smallest.
#include "combine/summary.h"

#include <cmath>
#include <cstdio>

#include "combine/report_values.h"

namespace combine {

namespace {

// The pick is resolved in two steps: p.combination is a position in the envelope's own list, and
// the entry there is the index into r.combinations. Indexing r directly with the pick's number
// would name the wrong combination wherever the two orders differ.
std::string under(const Results& r, const Envelope& e, const Pick& p) {
  const Combination& c = r.combinations[static_cast<std::size_t>(
      e.combinations[static_cast<std::size_t>(p.combination)])];
  return c.patterned() ? c.name + " (" + choice_text(c, p.units) + ")" : c.name;
}

// The %.6g form drops trailing zeros, so 1.5 reads 1.5 and not 1.500000, and its longest output
// fits well within the buffer.
std::string place(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

}  // namespace

std::vector<Maximum> frame_maxima(const Results& r, const Envelope& e) {
  using audit::Dimension;
  std::vector<Maximum> out;
  const char* names[3] = {"N", "Q", "M"};
  const Dimension dims[3] = {Dimension::kForce, Dimension::kForce, Dimension::kMoment};
  for (Quantity q : kQuantities) {
    const std::size_t qi = static_cast<std::size_t>(index_of(q));
    const Extreme* best = nullptr;
    int member = 0;
    // Magnitudes are compared but the signed value is kept: of 10 and -12 the row shows -12. The
    // member must change together with best, or the value would be reported at the wrong place.
    for (const MemberEnvelope& me : e.members)
      for (const Extreme* x : {&me.largest[qi], &me.smallest[qi]})
        if (!best || std::fabs(x->pick.value) > std::fabs(best->pick.value))
          best = x, member = me.member;
    if (!best) continue;
    out.push_back({std::string("largest |") + names[qi] + "|", best->pick.value,
                   "member " + std::to_string(member) + " at x = " + place(best->x),
                   under(r, e, best->pick), dims[qi]});
  }
  const auto joints = [&](const std::vector<JointEnvelope>& rows, bool reactions) {
    const char* dn[3] = {"NX", "NY", "NF"};
    const char* rn[3] = {"RX", "RY", "RM"};
    for (int d = 0; d < 3; ++d) {
      const Pick* best = nullptr;
      int joint = 0;
      // Each row carries one direction, so the list is scanned once per direction and the other
      // rows are skipped.
      for (const JointEnvelope& j : rows) {
        if (j.direction != d) continue;
        for (const Pick* p : {&j.largest, &j.smallest})
          if (!best || std::fabs(p->value) > std::fabs(best->value)) best = p, joint = j.joint;
      }
      // A direction without a row gives no line, rather than a maximum of zero.
      if (!best) continue;
      const Dimension dim = reactions ? (d == 2 ? Dimension::kMoment : Dimension::kForce)
                                      : (d == 2 ? Dimension::kRotation : Dimension::kLength);
      out.push_back({std::string(reactions ? "largest reaction |" : "largest displacement |") +
                         (reactions ? rn[d] : dn[d]) + "|",
                     best->value, "joint " + std::to_string(joint), under(r, e, *best), dim});
    }
  };
  joints(e.displacements, false);
  joints(e.reactions, true);
  return out;
}

}  // namespace combine
