// The panels of N, Q and M: each member's diagram drawn over it, and its
// values written where a reader looks for them (the ends, the extremes,
// both sides of a jump), as pframe prints them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "frame/joints.h"
#include "plot/panel.h"
#include "plot/rounding.h"
#include "drawing/values.h"

namespace plot {

namespace {

// The diagram that a load makes jump where it acts, whose both sides are
// then written: the shear either side of a point load is what a beam is
// checked for, and neither side need be an extreme.
std::optional<Quantity> jump_in(LoadKind kind) {
  switch (pframe::load_kind(kind).jumps) {
    case pframe::Jump::kN:
      return Quantity::kN;
    case pframe::Jump::kQ:
      return Quantity::kQ;
    case pframe::Jump::kM:
      return Quantity::kM;
    case pframe::Jump::kNone:
      break;
  }
  return std::nullopt;
}

// Of two extremes close together with nearly the same value (a small rise
// just past a jump) only the larger is labelled.
std::vector<Extreme> shown(std::vector<Extreme> all, double length,
                           double largest) {
  std::vector<Extreme> out;
  for (const Extreme& e : all) {
    if (!out.empty() && std::fabs(e.x - out.back().x) < 0.05 * length &&
        std::fabs(std::fabs(e.value) - std::fabs(out.back().value)) <
            0.03 * largest) {
      if (std::fabs(e.value) > std::fabs(out.back().value)) out.back() = e;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

// One quantity along every member, at each member's stations, from the
// printed end forces.
struct Sampled {
  std::vector<Beam> beams;
  std::vector<std::vector<Station>> stations;
  std::vector<std::vector<double>> values;
  double largest = 0, highest = 0, lowest = 0;
};

Sampled sample(const Context& c, Quantity quantity) {
  const int count = static_cast<int>(c.frame.members.size());
  Sampled out;
  out.stations.resize(count);
  out.values.resize(count);
  for (int m = 1; m <= count; ++m) {
    out.beams.push_back(beam(c.frame, m));
    out.stations[m - 1] = stations(out.beams.back());
    for (const Station& s : out.stations[m - 1]) {
      const double v = value(
          section(out.beams.back(), end_i(c.printed[m - 1]), s.x, s.side),
          quantity);
      out.values[m - 1].push_back(v);
      out.largest = std::max(out.largest, std::fabs(v));
      out.highest = std::max(out.highest, v), out.lowest = std::min(out.lowest, v);
    }
  }
  return out;
}

// A diagram that the double-precision solution finds zero along every
// member (within kForceRounding of the checker's scale for it), and of which
// pframe prints nothing beyond one unit of its tables' last digit, is
// rounding: a statically determinate frame under a temperature change
// carries nothing, yet an inclined cantilever under a gradient is left with
// shears of 1E-04 and a moment of 7E-04 that the load's own forces do not
// account for (the member's axial stiffness does).
bool exactly_zero(const Context& c, const Sampled& d, Quantity quantity) {
  if (c.exact == nullptr || d.largest >= 1.5 * kForceResolution)
    return false;
  const Scales s = scales(c.frame, *c.exact);
  const double scale = quantity == Quantity::kM ? s.moment : s.force;
  double largest = 0;
  for (std::size_t m = 0; m < d.beams.size(); ++m)
    for (const Station& at : d.stations[m])
      largest = std::max(
          largest, std::fabs(value(section(d.beams[m], end_i(c.exact->printed[m]),
                                           at.x, at.side),
                                   quantity)));
  return largest <= kForceRounding * scale;
}

// What is zero to rounding is not drawn to scale: it would draw noise.
bool is_rounding(const Context& c, const Sampled& d, Quantity quantity) {
  const double rounding = kForceRounding * force_scale(c.frame) *
                          (quantity == Quantity::kM ? c.size : 1.0);
  return d.largest <= rounding || exactly_zero(c, d, quantity);
}

// How the diagram writes its values: M as a magnitude (the side it is drawn
// on gives its sense), N and Q signed, each in the end-force table's digits.
struct Texts {
  Texts(const Sampled& d, Quantity quantity)
      : moment(quantity == Quantity::kM),
        at(moment ? 2 : (quantity == Quantity::kN ? 0 : 1)),
        zero(of(0)), top(of(d.highest)), bottom(of(d.lowest)) {}
  double shown(double v) const { return moment ? std::fabs(v) : v; }
  std::string of(double v) const { return force_text(shown(v)); }
  // The diagram's largest and smallest values and the values at supports
  // rank above the others.
  int rank(const std::string& text, bool at_support) const {
    return text == top || text == bottom || at_support ? kKeyValue : kOtherValue;
  }
  // The value at end e of a printed line as the diagram runs from end i to
  // end j: M(L) is -MJ.
  double end(const Six& printed, int e) const {
    return (moment && e == 1 ? -1.0 : 1.0) * printed[at + 3 * e];
  }

  const bool moment;
  const int at;  // the column of end i in a printed line: NI, QI or MI
  const std::string zero, top, bottom;
};

// One member's diagram on the page.
struct MemberDiagram {
  MemberDiagram(const Panel& p, const Context& c, const Sampled& d, Quantity quantity,
                double ordinate, int m)
      : m(m), mem(c.frame.member(m)), a(axis(c.frame, m)), beam(d.beams[m - 1]),
        s(d.stations[m - 1]), v(d.values[m - 1]), printed(c.printed[m - 1]),
        fi(end_i(printed)), quantity(quantity), ordinate(ordinate), p(p),
        // Positive N and Q to the member's left (local y); M to its tension
        // side.
        up((quantity == Quantity::kM ? -1.0 : 1.0) * p.dir(-a.s, a.c)) {}

  const int m;
  const Member& mem;
  const Axis a;
  const Beam& beam;
  const std::vector<Station>& s;
  const std::vector<double>& v;  // at each station
  const Six& printed;
  const std::array<double, 3> fi;
  const Quantity quantity;
  const double ordinate;  // px per unit of the quantity
  const Panel& p;
  const Pt up;  // the page direction of a positive ordinate

  Pt base(double x) const { return p.at(a.px(x), a.py(x)); }
  // The outline's point at x and the side it stands on.
  page::CurvePoint at(double x) const {
    const double val = value_at(x);
    return {base(x), base(x) + (val * ordinate) * up, (val < 0 ? -1.0 : 1.0) * up};
  }
  // The label placer tries each label's spots along the same few places of
  // the member, again for every label near them: the section there is
  // worked out once.
  double value_at(double x) const {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto found = values_at.find(bits);
    if (found != values_at.end()) return found->second;
    return values_at.emplace(bits, value(section(beam, fi, x), quantity)).first->second;
  }
  mutable std::unordered_map<std::uint64_t, double> values_at;
  page::Curve curve() const {
    return {a.length, p.k, p.dir(a.c, a.s), [this](double x) { return at(x); }};
  }
};

// The outline and its filling, one filled piece per stretch of one sign,
// split where the value crosses zero.
void draw_outline(Document& svg, const MemberDiagram& md) {
  const bool moment = md.quantity == Quantity::kM;
  const auto& s = md.s;
  const auto& v = md.v;
  std::vector<Pt> outline;
  for (std::size_t k = 0; k < s.size(); ++k)
    outline.push_back(md.base(s[k].x) + (v[k] * md.ordinate) * md.up);

  std::vector<Pt> piece{md.base(0)};
  int piece_sign = 0;
  auto close_piece = [&](Pt at_axis) {
    piece.push_back(at_axis);
    if (piece.size() > 3 && piece_sign != 0)
      svg.polygon(piece, moment ? "fill-m" : (piece_sign > 0 ? "fill-pos" : "fill-neg"));
    piece.assign(1, at_axis);
    piece_sign = 0;
  };
  for (std::size_t k = 0; k < s.size(); ++k) {
    const int sg = v[k] > 0 ? 1 : (v[k] < 0 ? -1 : 0);
    if (sg != 0 && piece_sign != 0 && sg != piece_sign) {
      const double t = v[k - 1] / (v[k - 1] - v[k]);
      const double x0 = s[k - 1].x + t * (s[k].x - s[k - 1].x);
      close_piece(md.base(x0));
    }
    if (sg != 0) piece_sign = sg;
    piece.push_back(outline[k]);
  }
  close_piece(md.base(md.a.length));
  svg.polyline(outline, moment ? "line-m" : "line-d");
}

// The outline kept clear of labels, in small boxes every 4 px along it, so
// that no label's text runs into it (a line ending at a value reads as its
// sign).
void keep_outline_clear(Panel& p, const MemberDiagram& md) {
  for (std::size_t k = 1; k < md.s.size(); ++k) {
    const Pt a = md.base(md.s[k - 1].x) + (md.v[k - 1] * md.ordinate) * md.up;
    const Pt b = md.base(md.s[k].x) + (md.v[k] * md.ordinate) * md.up;
    const int steps = page::whole_within(page::length(b - a) / 4, 0, 4000) + 1;
    for (int n = 0; n <= steps; ++n) {
      const Pt q = a + (static_cast<double>(n) / steps) * (b - a);
      p.labels.avoid({q.x - 1, q.y - 1, q.x + 1, q.y + 1});
    }
  }
}

// A member whose value is the same all along (as printed at both ends, and
// at every station): one label says it all.
bool constant(const MemberDiagram& md, const Texts& texts, double largest) {
  const int at = texts.at;
  return texts.of(md.printed[at]) == texts.of(md.printed[at + 3]) &&
         std::all_of(md.v.begin(), md.v.end(), [&](double x) {
           return std::fabs(x - md.v[0]) <= 1e-9 * largest;
         });
}

// Members one after another along a straight line are read as one where the
// place between them only joins them: nothing held there, nothing tied to
// another place, no load on it, no third member. Its equilibrium then
// carries N and Q on unchanged (and M, which a hinge there makes 0 on both
// sides), and a frame cut into pieces to read values along a member is
// labelled as the member would be.
class Lines {
 public:
  Lines(const Context& c, const Sampled& d, const Texts& texts, const std::vector<int>& place)
      : c_(c), d_(d), texts_(texts), place_(place) {
    const int count = static_cast<int>(c.frame.members.size());
    next_.assign(count + 1, 0);
    std::vector<int> previous(count + 1, 0);
    for (int m = 1; m <= count; ++m) {
      const int s = follows(m);
      if (s != 0 && previous[s] == 0) next_[m] = s, previous[s] = m;
    }
    std::vector<bool> seen(count + 1, false);
    for (int m = 1; m <= count; ++m) {
      if (previous[m] != 0) continue;
      runs_.emplace_back();
      for (int k = m; k != 0 && !seen[k]; k = next_[k]) runs_.back().push_back(k), seen[k] = true;
    }
    // A run that closes on itself has no start: each of its members on its
    // own, so that none goes unlabelled.
    for (int m = 1; m <= count; ++m)
      if (!seen[m]) runs_.push_back({m});
  }
  // Each run's members from its start to its end, runs by their first
  // member.
  const std::vector<std::vector<int>>& runs() const { return runs_; }

 private:
  // The member that carries on straight from member m's end j, with its own
  // end i at that place and the diagram going on unchanged to the printed
  // digits (in the double-precision solution where there is one: pframe's
  // rounding varies the last digit from piece to piece); 0 if none.
  int follows(int m) const {
    const Member& mem = c_.frame.member(m);
    if (!plain(place_.at(mem.j))) return 0;
    for (int s = 1; s <= static_cast<int>(c_.frame.members.size()); ++s) {
      const Member& other = c_.frame.member(s);
      if (s == m || place_.at(other.i) != place_.at(mem.j)) continue;
      const Axis a = axis(c_.frame, m), b = axis(c_.frame, s);
      if (a.c * b.c + a.s * b.s <= 0 || std::fabs(a.c * b.s - a.s * b.c) > 1e-6) return 0;
      const std::vector<Six>& forces = c_.exact ? c_.exact->printed : c_.printed;
      const double before = texts_.end(forces[m - 1], 1), after = texts_.end(forces[s - 1], 0);
      const bool same = force_text(before) == force_text(after) ||
                        (c_.exact && std::fabs(before - after) <= 1e-9 * d_.largest);
      return same ? s : 0;
    }
    return 0;
  }

  bool plain(int at) const {
    const int joints = static_cast<int>(c_.frame.joints.size());
    auto here = [&](int j) { return j >= 1 && j <= joints && place_[j] == at; };
    int ends = 0;
    for (const Member& m : c_.frame.members) ends += here(m.i) + here(m.j);
    if (ends != 2) return false;
    for (const JointLoad& l : c_.frame.joint_loads)
      if (here(l.joint) && (l.fx != 0 || l.fy != 0 || l.m != 0)) return false;
    for (int j = 1; j <= joints; ++j) {
      if (!here(j)) continue;
      if (c_.support(j)) return false;
      for (int k = 1; k <= joints; ++k)
        for (int d = 0; d < 3; ++d)
          if (!here(k) && c_.eq[k - 1][d] != 0 && c_.eq[k - 1][d] == c_.eq[j - 1][d])
            return false;
    }
    return true;
  }

  const Context& c_;
  const Sampled& d_;
  const Texts& texts_;
  const std::vector<int>& place_;
  std::vector<int> next_;
  std::vector<std::vector<int>> runs_;
};

// Members of a run read as one curve from the start of the first to the end
// of the last.
page::Curve joined(std::vector<const MemberDiagram*> pieces) {
  double length = 0;
  for (const MemberDiagram* md : pieces) length += md->a.length;
  const MemberDiagram& first = *pieces.front();
  return {length, first.p.k, first.p.dir(first.a.c, first.a.s),
          [pieces](double x) {
            std::size_t k = 0;
            for (; k + 1 < pieces.size() && x > pieces[k]->a.length; ++k)
              x -= pieces[k]->a.length;
            return pieces[k]->at(x);
          }};
}

// What the diagram writes, gathered before anything is placed: a value that
// two members share at a place is written once, by the member with the
// lower number, and each label is wanted in the turn of the member it
// belongs to, so that where labels tie the lower member's go first.
struct Plan {
  struct End {
    int shared = 0;  // its value among those met at its place
    Label label;
  };
  struct Member {
    std::optional<Label> flat;             // the value of a flat stretch
    std::vector<End> ends;                 // end i first
    std::vector<std::string> stated;       // texts written at its ends
    std::vector<std::pair<Pt, Label>> at_joints;  // extremes at a joint, dotted
  };
  Plan(const Context& c, const Texts& texts, const std::vector<int>& place, double largest)
      : members(c.frame.members.size() + 1), c(c), texts(texts), place(place),
        largest(largest) {}
  std::vector<Member> members;

  // The value at end e of member md, met at its place: the same text, or
  // one unit of the last digit apart where the double-precision solution
  // finds the two equal (a knee of two members, whose moment pframe's
  // rounding prints as 37.824 at one end and 37.825 at the other).
  int share(const MemberDiagram& md, int e) {
    const int at = place.at(e ? md.mem.j : md.mem.i);
    const double shown = texts.shown(texts.end(md.printed, e));
    const double exact =
        c.exact ? texts.shown(texts.end(c.exact->printed[md.m - 1], e)) : shown;
    const std::string text = force_text(shown);
    for (std::size_t k = 0; k < met.size(); ++k) {
      Met& other = met[k];
      if (other.place != at) continue;
      const bool same =
          other.text == text || (c.exact && std::fabs(other.shown - shown) <= 1.01 * kForceResolution &&
                                 std::fabs(other.exact - exact) <= 1e-9 * largest);
      if (!same) continue;
      other.member = std::min(other.member, md.m);
      return static_cast<int>(k);
    }
    met.push_back({at, text, shown, exact, md.m});
    return static_cast<int>(met.size()) - 1;
  }
  bool writes(int member, int shared) const { return met.at(shared).member == member; }

 private:
  struct Met {
    int place;
    std::string text;
    double shown, exact;
    int member;  // the lowest of those that have it
  };
  const Context& c;
  const Texts& texts;
  const std::vector<int>& place;
  const double largest;
  std::vector<Met> met;
};

// A stretch of flat members: its value once, at its middle. Where pframe's
// rounding makes the members differ in the last digit, the value is the one
// printed for the middle of the stretch by length when the members are put
// in order of their values: what most of the stretch prints.
void plan_flat(Plan& plan, Panel& p, const Texts& texts,
               const std::vector<const MemberDiagram*>& pieces) {
  std::vector<const MemberDiagram*> by_value = pieces;
  std::stable_sort(by_value.begin(), by_value.end(), [&](auto a, auto b) {
    return texts.end(a->printed, 0) < texts.end(b->printed, 0);
  });
  double total = 0, sum = 0;
  for (const MemberDiagram* md : pieces) total += md->a.length;
  const MemberDiagram* middle = by_value.back();
  for (const MemberDiagram* md : by_value)
    if ((sum += md->a.length) >= 0.5 * total) {
      middle = md;
      break;
    }
  const MemberDiagram& first = *pieces.front();
  const MemberDiagram& last = *pieces.back();
  plan.share(first, 0);
  plan.share(last, 1);
  const std::string text = texts.of(middle->printed[texts.at]);
  if (text == texts.zero) return;
  int owner = pieces.front()->m;
  for (const MemberDiagram* md : pieces) owner = std::min(owner, md->m);
  Label l = p.labels.make(texts.rank(text, false), std::fabs(middle->v[0]), text, "value");
  page::spots_along(l, joined(pieces));
  plan.members[owner].flat = std::move(l);
}

// The value at an end of a varying stretch, inside the span near that end.
void plan_end(Plan& plan, Panel& p, const Context& c, const Texts& texts,
              const std::vector<const MemberDiagram*>& pieces, int e) {
  const MemberDiagram& md = e ? *pieces.back() : *pieces.front();
  const double end = md.printed[texts.at + 3 * e];
  const std::string text = texts.of(end);
  const int joint = e ? md.mem.j : md.mem.i;
  const int shared = plan.share(md, e);
  plan.members[md.m].stated.push_back(text);
  if (text == texts.zero) return;
  // A member's larger end moment is what a reader checks it for: it goes
  // before every other value.
  const double other = md.printed[texts.at + 3 * (1 - e)];
  const bool larger_moment = texts.moment && std::fabs(end) >= std::fabs(other);
  Label l = p.labels.make(larger_moment ? kEndMoment : texts.rank(text, c.support(joint)),
                          std::fabs(end), text, "value");
  page::spots_near_end(l, joined(pieces), e);
  auto& ends = plan.members[md.m].ends;
  ends.insert(e == 0 ? ends.begin() : ends.end(), {shared, std::move(l)});
}

// The extremes of a varying stretch that stand at a joint inside it, or on
// a constant stretch across one: those inside a member are its own
// (label_extremes). The stretch's values are read as one sequence, each
// member's moved to go on from where the one before it ends, so that
// pframe's rounding from member to member makes no extreme.
void plan_joint_extremes(Plan& plan, Panel& p, const Context& c, const Texts& texts,
                         const std::vector<const MemberDiagram*>& pieces) {
  struct Sample {
    std::size_t piece;
    double x, value;  // x along the stretch
  };
  std::vector<Sample> all;
  std::vector<double> offset;  // of each member's end i along the stretch
  double largest = 0, along = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const MemberDiagram& md = *pieces[k];
    const std::array<double, 3> fi =
        c.exact ? end_i(c.exact->printed[md.m - 1]) : md.fi;
    const double shift =
        all.empty() ? 0.0
                    : all.back().value - value(section(md.beam, fi, 0, Side::kLeft), md.quantity);
    for (const Station& st : md.s) {
      all.push_back({k, along + st.x,
                     value(section(md.beam, fi, st.x, st.side), md.quantity) + shift});
      largest = std::max(largest, std::fabs(all.back().value));
    }
    offset.push_back(along);
    along += md.a.length;
  }
  const double tolerance = 1e-9 * largest;
  struct Flat {
    std::size_t first, last;
  };
  std::vector<Flat> flats;
  for (std::size_t k = 0; k < all.size(); ++k)
    if (!flats.empty() && std::fabs(all[k].value - all[flats.back().first].value) <= tolerance)
      flats.back().last = k;
    else
      flats.push_back({k, k});
  for (std::size_t r = 1; r + 1 < flats.size(); ++r) {
    const Sample& first = all[flats[r].first];
    const Sample& last = all[flats[r].last];
    if (first.piece == last.piece) continue;
    const double here = first.value, before = all[flats[r - 1].first].value,
                 after = all[flats[r + 1].first].value;
    if (!(here > before && here > after) && !(here < before && here < after)) continue;
    // The middle of the constant stretch, on the member it falls on; at a
    // joint, the end of the member before it.
    const double middle = 0.5 * (first.x + last.x);
    std::size_t k = first.piece;
    while (k < last.piece && middle > offset[k] + (1 + 1e-9) * pieces[k]->a.length) ++k;
    const double x = std::clamp(middle - offset[k], 0.0, pieces[k]->a.length);
    const MemberDiagram& md = *pieces[k];
    const double val = value(section(md.beam, md.fi, x, Side::kLeft), md.quantity);
    const std::string text = texts.of(val);
    for (std::size_t j = first.piece; j <= last.piece; ++j)
      plan.members[pieces[j]->m].stated.push_back(text);
    if (text == texts.zero) continue;
    const Pt out = (val < 0 ? -1.0 : 1.0) * md.up;
    const Pt q = md.base(x) + (val * md.ordinate) * md.up;
    Label l = p.labels.make(texts.rank(text, false), std::fabs(val), text, "value");
    page::spots_at_peak(l, q, out, md.base(x));
    plan.members[md.m].at_joints.emplace_back(q, std::move(l));
  }
}

// A run in stretches of flat members and of varying ones: each flat stretch
// is written once, each varying stretch as one member would be at the ends
// of the run (where it meets a flat stretch, that one's label says the
// value), and at the extremes that stand at a joint inside it.
void plan_run(Plan& plan, Panel& p, const Context& c, const Texts& texts,
              const std::vector<MemberDiagram>& mds, const std::vector<int>& run,
              double largest) {
  for (std::size_t k = 0; k < run.size();) {
    const bool flat = constant(mds[run[k] - 1], texts, largest);
    std::vector<const MemberDiagram*> pieces;
    std::size_t next = k;
    while (next < run.size() && constant(mds[run[next] - 1], texts, largest) == flat)
      pieces.push_back(&mds[run[next++] - 1]);
    if (flat) {
      plan_flat(plan, p, texts, pieces);
    } else {
      if (k == 0)
        plan_end(plan, p, c, texts, pieces, 0);
      else
        plan.members[pieces.front()->m].stated.push_back(
            texts.of(pieces.front()->printed[texts.at]));
      if (next == run.size())
        plan_end(plan, p, c, texts, pieces, 1);
      else
        plan.members[pieces.back()->m].stated.push_back(
            texts.of(pieces.back()->printed[texts.at + 3]));
      plan_joint_extremes(plan, p, c, texts, pieces);
    }
    k = next;
  }
}

// Each extreme inside the span, marked with a dot; returns the texts written.
std::vector<std::string> label_extremes(Document& svg, Panel& p, const MemberDiagram& md,
                                        const Texts& texts, double largest) {
  std::vector<std::string> labelled;
  for (const Extreme& x :
       shown(extremes(md.beam, md.fi, md.quantity), md.a.length, largest)) {
    const std::string text = texts.of(x.value);
    labelled.push_back(text);
    const Pt out = (x.value < 0 ? -1.0 : 1.0) * md.up;
    const Pt q = md.base(x.x) + (x.value * md.ordinate) * md.up;
    svg.circle(q, 2, "peak");
    Label l = p.labels.make(texts.rank(text, false), std::fabs(x.value), text, "value");
    page::spots_at_peak(l, q, out, md.base(x.x));
    p.labels.want(l);
  }
  return labelled;
}

// Both sides of each jump inside the span (of Q at a point force, of M at a
// couple, of N at an axial point force). A side that reads as a value
// written at the member's ends or an extreme of it (a constant stretch up to
// the jump) is written there already.
void label_jumps(Panel& p, const MemberDiagram& md, const Texts& texts,
                 std::vector<std::string> labelled) {
  const Pt along = p.dir(md.a.c, md.a.s);
  for (const MemberLoad& load : md.beam.loads) {
    if (jump_in(load.kind) != md.quantity || !(load.a > 0 && load.a < md.a.length))
      continue;
    for (const Side side : {Side::kLeft, Side::kRight}) {
      const double val = value(section(md.beam, md.fi, load.a, side), md.quantity);
      const std::string text = texts.of(val);
      if (text == texts.zero ||
          std::find(labelled.begin(), labelled.end(), text) != labelled.end())
        continue;
      labelled.push_back(text);
      const Pt out = (val < 0 ? -1.0 : 1.0) * md.up;
      const Pt q = md.base(load.a) + (val * md.ordinate) * md.up;
      const Pt away = (side == Side::kLeft ? -1.0 : 1.0) * along;
      Label l = p.labels.make(texts.rank(text, false), std::fabs(val), text, "value");
      page::spots_at_corner(l, q, out, away, md.base(load.a));
      p.labels.want(l);
    }
  }
}

}  // namespace

void diagram(Document& svg, Panel& p, const Context& c, Quantity quantity) {
  const Sampled d = sample(c, quantity);
  const bool moment = quantity == Quantity::kM;
  const char* name = moment ? "M" : (quantity == Quantity::kN ? "N" : "Q");
  members(svg, p, c, "ghost");
  if (is_rounding(c, d, quantity)) {
    joint_marks(svg, p, c, false);
    panel_notes(svg, p,
                std::string(name) + " is zero along every member" +
                    (d.largest == 0 ? "" : " (to rounding)"));
    return;
  }
  // The largest value stands out 14 % of the frame's size from its member,
  // within 20 to 55 px, and no further than 30 % of the shortest member's
  // length on the page: the diagrams of the beams either side of a storey
  // then leave its columns room for their values.
  const double frame_px = c.size * p.k;
  double shortest = HUGE_VAL;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m)
    if (axis(c.frame, m).length > 0) shortest = std::min(shortest, axis(c.frame, m).length * p.k);
  const double most = std::clamp(0.4 * shortest, 20.0, 55.0);
  const double ordinate = std::clamp(0.14 * frame_px, 20.0, most) / d.largest;
  const Texts texts(d, quantity);

  const int count = static_cast<int>(c.frame.members.size());
  std::vector<MemberDiagram> mds;
  mds.reserve(count);
  for (int m = 1; m <= count; ++m) mds.emplace_back(p, c, d, quantity, ordinate, m);
  const std::vector<int> place = joint_places(c.frame, c.eq, c.size);
  Plan plan(c, texts, place, d.largest);
  const Lines lines(c, d, texts, place);
  for (const std::vector<int>& run : lines.runs())
    plan_run(plan, p, c, texts, mds, run, d.largest);

  for (int m = 1; m <= count; ++m) {
    const MemberDiagram& md = mds[m - 1];
    Plan::Member& own = plan.members[m];
    draw_outline(svg, md);
    keep_outline_clear(p, md);
    if (own.flat) p.labels.want(std::move(*own.flat));
    for (Plan::End& e : own.ends)
      if (plan.writes(m, e.shared)) p.labels.want(std::move(e.label));
    std::vector<std::string> labelled = label_extremes(svg, p, md, texts, d.largest);
    for (auto& [q, label] : own.at_joints) {
      svg.circle(q, 2, "peak");
      p.labels.want(std::move(label));
    }
    labelled.insert(labelled.end(), own.stated.begin(), own.stated.end());
    label_jumps(p, md, texts, labelled);
  }
  joint_marks(svg, p, c, false);
  p.labels.place(svg);
  panel_notes(svg, p,
              moment ? "Drawn on the tension side of each member; values are "
                       "magnitudes"
                     : "Positive values drawn on the left of each member, looking "
                       "from end i to end j");
}

}  // namespace plot
