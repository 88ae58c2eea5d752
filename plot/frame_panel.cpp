// The first panel: the frame with its supports, joint numbers and ties, its
// loads drawn where they act, the members' names and the deformed shape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "plot/panel.h"
#include "plot/rounding.h"
#include "drawing/values.h"

namespace plot {

namespace {

using page::kPi;
using page::length;
using page::turned;
using page::unit;

// Each joint's number, beside it and first between the members and the
// ground; and its ties, the directions that share another joint's unknown,
// drawn as a line to that joint and said in words.
void numbers_and_ties(Document& svg, Panel& p, const Context& c, const page::Outline& o) {
  page::want_joint_numbers(p.labels, o, kJointNumber, [&](int j) {
    return c.names ? c.names->joint_label(j) : std::string();
  });
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    const Pt away = page::away_from(page::member_directions(o, j));
    const Pt side = turned(away);

    std::map<int, std::string> ties;
    const char* names[3] = {"x", "y", "r"};
    for (int d = 0; d < 3; ++d)
      if (joint.code[d] > 1 &&
          joint.code[d] <= static_cast<int>(c.frame.joints.size()))
        ties[joint.code[d]] +=
            (ties[joint.code[d]].empty() ? "" : " ") + std::string(names[d]);
    for (const auto& [other, dirs] : ties) {
      const Joint& o = c.frame.joint(other);
      const Pt r = p.at(o.x, o.y);
      if (length(r - q) > 2) svg.line(q, r, "tie");
      // The joint named first: two ties' labels near one another still say
      // whose they are.
      Label tie = p.labels.make(
          kLoadNote, 0, std::to_string(j) + ": " + dirs + " tied to " + std::to_string(other),
          "tielabel");
      page::spots_around(tie, q + 8.0 * unit(away - side), unit(away - side));
      page::spots_all_round(tie, q, away);
      page::spots_led(tie, q, unit(away - side));
      p.labels.want(tie);
    }
  }
}

void member_names(Panel& p, const Context& c, const page::Outline& o) {
  page::want_member_names(p.labels, o, kMemberName, [&](int m) {
    const bool loaded = std::any_of(
        c.frame.member_loads.begin(), c.frame.member_loads.end(), [&](const MemberLoad& l) {
          return l.member == m && pframe::load_kind(l.kind).reach != pframe::Reach::kNowhere;
        });
    return loaded;
  }, [&](int m) { return c.names ? c.names->member(m) : std::string(); });
}

// The loads, each drawn where it acts with its value beside it. What is
// drawn of a member load lies on its member: a position or a stretch that
// the data puts beyond the member is drawn to the member's end, and a mark
// there says how far the data reaches. So the drawing's size follows the
// frame's, never a value.
class Loads {
 public:
  Loads(Document& svg, Panel& p, const Context& c, const page::Outline& outline)
      : svg_(svg), p_(p), c_(c), outline_(outline) {}

  // A joint's load: an arrow for each force pushing on the joint, or, where
  // its tail would lie along a member, pulling away from it on the other
  // side; the shaft kept clear of labels like its head.
  void joint_load(const JointLoad& l) {
    const Joint& j = c_.frame.joint(l.joint);
    const Pt q = p_.at(j.x, j.y);
    const double comp[2] = {l.fx, l.fy};
    const std::vector<Pt> members = page::member_directions(outline_, l.joint);
    for (int d = 0; d < 2; ++d) {
      if (comp[d] == 0) continue;
      const Pt dir = p_.dir(d == 0 ? comp[d] : 0, d == 1 ? comp[d] : 0);
      // Within 25 degrees of a member: cos 25 = 0.906.
      const bool along = std::any_of(members.begin(), members.end(), [&](Pt m) {
        return -(m.x * dir.x + m.y * dir.y) > 0.906;
      });
      const Pt tip = along ? q + (5 + kArrow) * dir : q - 5.0 * dir;
      const Pt tail = tip - kArrow * dir;
      arrow(tail, tip, "load");
      for (double t = 0.1; t < 0.8; t += 0.15) {
        const Pt r = tail + t * (tip - tail);
        p_.labels.avoid({r.x - 1.5, r.y - 1.5, r.x + 1.5, r.y + 1.5});
      }
      const std::string value = short_number(std::fabs(comp[d]));
      if (along)
        value_label(tip, dir, value);
      else
        value_label(tail, -1.0 * dir, value);
    }
    if (l.m != 0) {
      p_.labels.avoid(svg_.couple(q, 16, l.m > 0, "load"));
      value_label(q + 14.0 * unit({1, -1}), unit({1, -1}), short_number(std::fabs(l.m)));
    }
  }

  // Members whose load's value another member of their run writes.
  void say_elsewhere(int member) { silent_.insert(member); }

  // One drawing per kind: a new kind that is not drawn fails to compile.
  void member_load(const MemberLoad& l) {
    const OnMember on(p_, c_, l);
    switch (l.kind) {
      case LoadKind::kPointForce:
        point_force(on, l);
        break;
      case LoadKind::kCouple:
        couple(on, l);
        break;
      case LoadKind::kUniform:
        spread(on, l, false);
        break;
      case LoadKind::kRising:
        spread(on, l, true);
        break;
      case LoadKind::kAxialPoint:
        axial_point(on, l);
        break;
      case LoadKind::kAxialUniform:
        axial_spread(on, l);
        break;
      case LoadKind::kImposed:
        note(on, l, pframe::load_kind(l.kind).name);
        break;
      case LoadKind::kThermal:
        note(on, l,
             "T1 " + short_number(l.t1) + ", T2 " + short_number(l.t2) + ", T0 " +
                 short_number(l.t0));
        break;
    }
  }

 private:
  static constexpr double kArrow = 38;  // a point force's length, px
  // Rounding of L in the last digit a user writes (6.3246 for sqrt(40)) is
  // no reach beyond the member; the checker excuses as much.
  static constexpr double kReachRounding = 1e-4;

  // A member load's member as its drawing sees it.
  struct OnMember {
    OnMember(const Panel& p, const Context& c, const MemberLoad& l)
        : p(p), a(axis(c.frame, l.member)), ex(p.dir(a.c, a.s)), ey(p.dir(-a.s, a.c)),
          sign(l.q < 0 ? -1 : 1), force(sign * ey), value(short_number(std::fabs(l.q))),
          // A NaN stays on the member at end i.
          reach(std::clamp(std::isnan(l.a) ? 0.0 : l.a, 0.0, a.length)),
          beyond(l.a < -kReachRounding * a.length
                     ? -1
                     : (l.a > (1 + kReachRounding) * a.length ? 1 : 0)) {}
    const Panel& p;
    const Axis a;
    const Pt ex, ey;    // the page directions of local x and y
    const double sign;  // of the load's value
    const Pt force;     // the page direction of a transverse load
    const std::string value;
    const double reach;  // the load's position, or its stretch's end, on the member
    const int beyond;    // -1 before end i, 1 past end j, 0 on the member
    Pt at(double t) const { return p.at(a.px(t), a.py(t)); }
  };

  void value_label(Pt anchor, Pt push, const std::string& text,
                   const char* cls = "loadvalue") {
    Label l = p_.labels.make(kLoadNote, 0, text, cls);
    page::spots_around(l, anchor, push);
    p_.labels.want(l);
  }

  // Every arrowhead stays visible: no label may cover it.
  void arrow(Pt tail, Pt tip, const std::string& cls) {
    p_.labels.avoid(svg_.arrow(tail, tip, cls));
  }

  // Where the data puts a load beyond its member: a mark just past the end
  // it reaches beyond (one for each end), and the value of a beside it.
  void mark_beyond(const OnMember& on, const MemberLoad& l) {
    if (on.beyond == 0) return;
    const Pt out = (on.beyond > 0 ? 1.0 : -1.0) * on.ex, across = turned(out);
    const Pt end = on.at(on.beyond > 0 ? on.a.length : 0);
    if (marked_.insert({l.member, on.beyond}).second) {
      const std::vector<Pt> mark{end + 11.0 * out, end + 4.0 * out + 4.0 * across,
                                 end + 4.0 * out - 4.0 * across};
      svg_.polygon(mark, "beyond");
      Box box{end.x, end.y, end.x, end.y};
      for (const Pt& q : mark)
        box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x),
               std::max(box.y1, q.y)};
      p_.labels.avoid({box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1});
    }
    Label note = p_.labels.make(
        kLoadNote, 0, "a = " + short_number(l.a) + (on.beyond > 0 ? " > L" : " < 0"),
        "beyondnote");
    page::spots_around(note, end + 12.0 * out, out);
    page::spots_all_round(note, end, out);
    p_.labels.want(note);
  }

  void point_force(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(on.reach) - 2.0 * on.force, tail = tip - kArrow * on.force;
    arrow(tail, tip, "load");
    value_label(tail, -1.0 * on.force, on.value);
    mark_beyond(on, l);
  }

  void couple(const OnMember& on, const MemberLoad& l) {
    const Pt q = on.at(on.reach);
    svg_.circle(q, 2.5, "loaddot");
    p_.labels.avoid(svg_.couple(q, 13, l.q > 0, "load"));
    value_label(q + 14.0 * on.ey, on.ey, on.value);
    mark_beyond(on, l);
  }

  // A transverse load from end i over a: a row of arrows under a line, the
  // same height all along or rising from nothing. Loads of one member stack
  // outward. A rising load cut at end j stands there at the height it has
  // reached, L / a of its full height.
  void spread(const OnMember& on, const MemberLoad& l, bool rising) {
    const int level = layer_[l.member]++;
    const double gap = 4 + 26.0 * level, height = 22;
    const Pt start = on.at(0), end = on.at(on.reach);
    const double reached = rising && on.beyond > 0 ? on.reach / l.a : 1;
    const double span = length(end - start);
    // One arrow every 16 px, and at least one at each end; the span is the
    // member's on the page, within the panel.
    const int count = page::whole_within(span / 16, 0, kMostArrows) + 1;
    for (int k = 0; k < std::max(2, count); ++k) {
      const double t = static_cast<double>(k) / (std::max(2, count) - 1);
      const double h = rising ? height * reached * t : height;
      const Pt tip = start + t * (end - start) - gap * on.force;
      if (h > 3) arrow(tip - h * on.force, tip, "load thin");
    }
    const Pt t0 = start - (gap + (rising ? 0 : height)) * on.force;
    const Pt t1 = end - (gap + height * reached) * on.force;
    svg_.line(t0, t1, "load");
    mark_beyond(on, l);
    if (!rising && silent_.count(l.member)) return;
    // Over the row, at its middle (the end of a rising one) first, then
    // further along it, where another row's arrowheads stand over that.
    Label value = p_.labels.make(kLoadNote, 0, on.value, "loadvalue");
    page::spots_around(value, rising ? t1 : 0.5 * (t0 + t1), -1.0 * on.force);
    for (double t : rising ? std::vector<double>{0.85, 0.7} : std::vector<double>{0.3, 0.7})
      page::spots_around(value, t0 + t * (t1 - t0), -1.0 * on.force);
    page::spots_led(value, rising ? t1 : 0.5 * (t0 + t1), -1.0 * on.force);
    p_.labels.want(value);
  }

  // Axial loads run beside the member, on its right.
  void axial_point(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(on.reach) - 7.0 * on.ey, dir = on.sign * on.ex;
    arrow(tip - 30.0 * dir, tip, "load");
    value_label(tip - 30.0 * dir - 2.0 * on.ey, -1.0 * on.ey, on.value);
    mark_beyond(on, l);
  }

  void axial_spread(const OnMember& on, const MemberLoad& l) {
    const Pt start = on.at(0) - 7.0 * on.ey, end = on.at(on.reach) - 7.0 * on.ey;
    svg_.line(start, end, "load thin");
    // An arrow of 10 px ending every 18 px from 14 px on, within the span.
    const double span = length(end - start);
    const int count = span < 14 ? 0 : page::whole_within((span - 14) / 18, 0, kMostArrows) + 1;
    for (int k = 0; k < count; ++k) {
      const double s = 14 + 18.0 * k;
      const Pt p0 = start + (s - 10) * on.ex, p1 = start + s * on.ex;
      if (on.sign > 0)
        arrow(p0, p1, "load thin");
      else
        arrow(p1, p0, "load thin");
    }
    value_label(0.5 * (start + end) - 2.0 * on.ey, -1.0 * on.ey, on.value);
    mark_beyond(on, l);
  }

  // A load with nothing to draw, said in words at the member's middle; the
  // notes of one member stack downward.
  void note(const OnMember& on, const MemberLoad& l, const std::string& text) {
    // The same words twice on one member are said once, with a count.
    auto& said = said_[l.member];
    for (Said& s : said)
      if (s.text == text) {
        ++s.times;
        return;
      }
    said.push_back({text, 1, on.at(0.5 * on.a.length) + 4.0 * on.ey +
                                 Pt{0, 14.0 * notes_[l.member]++},
                    on.ey, on.at(0), on.at(on.a.length)});
  }

 public:
  // The notes, once every load has been seen, each with its number in
  // notes_said() so that one without room goes in the list.
  void notes() {
    for (const auto& [member, said] : said_)
      for (const Said& s : said) {
        const std::string text = s.times > 1 ? s.text + " x" + std::to_string(s.times) : s.text;
        Label l = p_.labels.make(kLoadNote, 0, text, "special");
        page::spots_around(l, s.at, s.push);
        // Then anywhere beside the member, either side, further out, and
        // led from its middle.
        const Pt a = s.start, b = s.end;
        page::spots_beside(l, [&](double t) { return a + t * (b - a); }, s.push);
        page::spots_led(l, 0.5 * (a + b), s.push);
        page::spots_led(l, 0.5 * (a + b), -1.0 * s.push);
        listed_.push_back({member, text});
        l.listed = static_cast<int>(listed_.size());
        p_.labels.want(l);
      }
  }
  // By a label's list number: its member and its words.
  const std::vector<std::pair<int, std::string>>& notes_said() const { return listed_; }

 private:
  struct Said {
    std::string text;
    int times;
    Pt at, push;
    Pt start, end;  // the member's ends
  };
  std::map<int, std::vector<Said>> said_;
  std::vector<std::pair<int, std::string>> listed_;

  // More arrows than a member's length on the page holds at 16 px apart:
  // a bound that no member within its panel reaches.
  static constexpr int kMostArrows = 200;

  Document& svg_;
  Panel& p_;
  const Context& c_;
  const page::Outline& outline_;
  std::set<int> silent_;
  std::map<int, int> layer_, notes_;  // stacked per member
  std::set<std::pair<int, int>> marked_;  // (member, end) marked beyond
};

// The loads as drawn: a joint's loads as their sum in each direction, and
// the loads of one kind at one place of one member (or over one stretch of
// it) as their sum, each in the order of its first record.
struct DrawnLoads {
  std::vector<JointLoad> joints;
  std::vector<MemberLoad> members;
  bool summed = false;  // some were
};

DrawnLoads drawn_loads(const Frame& frame) {
  DrawnLoads out;
  std::map<int, std::size_t> at_joint;
  for (const JointLoad& l : frame.joint_loads) {
    const auto [it, first] = at_joint.emplace(l.joint, out.joints.size());
    if (first) {
      out.joints.push_back(l);
      continue;
    }
    JointLoad& sum = out.joints[it->second];
    sum.fx += l.fx, sum.fy += l.fy, sum.m += l.m;
    out.summed = true;
  }
  std::map<std::tuple<int, int, double>, std::size_t> at_place;
  for (const MemberLoad& l : frame.member_loads) {
    if (pframe::load_kind(l.kind).reach == pframe::Reach::kNowhere || std::isnan(l.a)) {
      out.members.push_back(l);
      continue;
    }
    const auto [it, first] =
        at_place.emplace(std::tuple(l.member, static_cast<int>(l.kind), l.a), out.members.size());
    if (first) {
      out.members.push_back(l);
      continue;
    }
    out.members[it->second].q += l.q;
    out.summed = true;
  }
  return out;
}

// Members in a straight run under one uniform load over their whole length:
// the run's value is written once, by its middle member. Two members follow
// one another where the first's end j is the second's end i and they lie
// along one line.
void runs_of_one_load(Loads& drawing, const Context& c, const std::vector<MemberLoad>& loads) {
  const int count = static_cast<int>(c.frame.members.size());
  std::vector<double> uniform(count + 1, NAN);
  std::vector<int> spreads(count + 1, 0);
  for (const MemberLoad& l : loads) {
    if (l.kind != LoadKind::kUniform && l.kind != LoadKind::kRising &&
        l.kind != LoadKind::kAxialUniform)
      continue;
    ++spreads[l.member];
    const Axis a = axis(c.frame, l.member);
    if (l.kind == LoadKind::kUniform && std::fabs(l.a - a.length) <= 1e-4 * a.length)
      uniform[l.member] = l.q;
  }
  std::vector<int> next(count + 1, 0), previous(count + 1, 0);
  for (int m = 1; m <= count; ++m) {
    if (spreads[m] != 1 || std::isnan(uniform[m])) continue;
    for (int s = 1; s <= count; ++s) {
      if (s == m || spreads[s] != 1 || uniform[s] != uniform[m] || previous[s] != 0) continue;
      if (c.frame.member(s).i != c.frame.member(m).j) continue;
      const Axis a = axis(c.frame, m), b = axis(c.frame, s);
      if (a.c * b.c + a.s * b.s <= 0 || std::fabs(a.c * b.s - a.s * b.c) > 1e-6) continue;
      next[m] = s, previous[s] = m;
      break;
    }
  }
  for (int m = 1; m <= count; ++m) {
    if (previous[m] != 0 || next[m] == 0) continue;
    std::vector<int> run;
    for (int k = m; k != 0 && run.size() <= static_cast<std::size_t>(count); k = next[k])
      run.push_back(k);
    for (std::size_t k = 0; k < run.size(); ++k)
      if (k != run.size() / 2) drawing.say_elsewhere(run[k]);
  }
}

// Whether some loads were drawn as their sum, and the notes by their list
// number.
struct LoadsDrawn {
  bool summed = false;
  std::vector<std::pair<int, std::string>> notes;
};

LoadsDrawn loads(Document& svg, Panel& p, const Context& c, const page::Outline& o) {
  Loads drawing(svg, p, c, o);
  const DrawnLoads drawn = drawn_loads(c.frame);
  runs_of_one_load(drawing, c, drawn.members);
  for (const JointLoad& l : drawn.joints) drawing.joint_load(l);
  for (const MemberLoad& l : drawn.members) drawing.member_load(l);
  drawing.notes();
  return {drawn.summed, drawing.notes_said()};
}

// The list of the notes that found no room: "T1 20, T2 -10, T0 5: m3 m11",
// one entry for each wording, wrapped to `width` px. Returns its lines.
std::vector<std::string> list_lines(const std::vector<Label>& missed,
                                    const std::vector<std::pair<int, std::string>>& notes,
                                    double width) {
  std::vector<std::pair<std::string, std::vector<int>>> by_words;
  for (const Label& l : missed) {
    const auto& [member, text] = notes.at(static_cast<std::size_t>(l.listed - 1));
    // A structured binding is not captured by every compiler that builds
    // the fuzz targets: the lambda takes a plain reference.
    const std::string& words = text;
    auto it = std::find_if(by_words.begin(), by_words.end(),
                           [&](const auto& e) { return e.first == words; });
    if (it == by_words.end()) it = by_words.insert(by_words.end(), {text, {}});
    it->second.push_back(member);
  }
  std::vector<std::string> lines;
  for (auto& [text, members] : by_words) {
    std::sort(members.begin(), members.end());
    std::string line = text + " on";
    for (const int m : members) {
      const std::string word = " m" + std::to_string(m);
      if (style_sheet().text_width(line + word, "special") > width) {
        lines.push_back(line);
        line = "   ";
      }
      line += word;
    }
    lines.push_back(line);
  }
  return lines;
}

Six member_displacements(const Context& c, int m, const Axis& a) {
  const Member& mem = c.frame.member(m);
  const auto& di = c.displacement.at(mem.i - 1);
  const auto& dj = c.displacement.at(mem.j - 1);
  return to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
}

std::string sci(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", digits, value);
  return text;
}

// The room round the frame (kFrameRoomX) holds a displacement this long, px.
constexpr double kMostDeformed = 80;

// The deformed shape; returns the note under the panel.
std::string deformed(Document& svg, Panel& p, const Context& c) {
  std::vector<std::vector<ShapePoint>> shapes;
  double largest = 0;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    shapes.push_back(deflected(beam(c.frame, m), end_i(c.printed.at(m - 1)),
                               member_displacements(c, m, a)));
    for (const ShapePoint& s : shapes.back())
      largest = std::max(largest, std::hypot(s.u, s.v));
  }
  if (largest == 0) return "No displacement: the deformed shape is the frame itself";
  if (largest <= place_rounding(c.frame))
    return "Nothing moves beyond rounding (largest displacement " +
           sci(largest, 1) + "): the frame is drawn undeformed";
  // The largest displacement drawn 1/10 of the frame's size, but no longer
  // than kMostDeformed px, which the room round the frame holds: on a long
  // beam a tenth of its length would run through the panels under it.
  const double most = std::min(kMostDeformed, 0.2 * std::min(p.w, p.h)) / p.k;
  const bool capped = 0.1 * c.size > most;
  const double scale = (capped ? most : 0.1 * c.size) / largest;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    std::vector<Pt> pts;
    for (const ShapePoint& s : shapes[m - 1])
      pts.push_back(p.at(a.px(s.x) + scale * (s.u * a.c - s.v * a.s),
                         a.py(s.x) + scale * (s.u * a.s + s.v * a.c)));
    svg.polyline(pts, "deformed");
  }
  // One line that fits its panel at any scale (%.4G and %.3E are at most 9
  // characters each here).
  char text[160];
  if (capped)
    std::snprintf(text, sizeof text,
                  "Deformed shape (blue) x %.4G: the largest displacement, "
                  "%.3E, drawn %.0f px long",
                  scale, largest, most * p.k);
  else
    std::snprintf(text, sizeof text,
                  "Deformed shape (blue) x %.4G: the largest displacement, "
                  "%.3E, is 1/10 of the frame size",
                  scale, largest);
  return text;
}

}  // namespace

int frame_panel(Document& svg, Panel& p, const Context& c) {
  const page::Outline o = outline_of(p, c);
  page::draw_members(svg, o, "member");
  const std::string shape = deformed(svg, p, c);
  const LoadsDrawn drawn = loads(svg, p, c, o);
  page::draw_supports(svg, p.labels, o);
  page::draw_joint_marks(svg, p.labels, o, true);
  page::keep_members_clear(p.labels, o);
  numbers_and_ties(svg, p, c, o);
  member_names(p, c, o);
  p.labels.place(svg);
  // What found no room beside its member, listed over the notes.
  const std::vector<std::string> list = list_lines(p.labels.listed(), drawn.notes, p.w - 24);
  const int lines = list.empty() ? 0 : static_cast<int>(list.size()) + 1;  // and its head
  if (lines > 0 && p.list >= lines * kListLine) {
    double y = p.y + p.h - 55 - p.list + 12;
    svg.text({p.x + 12, y}, "Said here for want of room beside the member:", "special", "start");
    for (const std::string& line : list) svg.text({p.x + 12, y += kListLine}, line, "special", "start");
  } else {
    p.labels.count_left_out(static_cast<int>(p.labels.listed().size()));
  }
  panel_notes(svg, p, shape,
              drawn.summed ? "Loads at one joint, and of one kind at one place of a member, "
                             "drawn as their sum"
                           : "");
  return lines;
}

}  // namespace plot
