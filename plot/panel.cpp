// The pieces every panel of the drawing draws: its frame, title and notes,
// the members and the joints, the frame fitted to it.
#include "plot/panel.h"

#include <algorithm>

#include "plot/joints.h"

namespace plot {

Panel::Panel(double x, double y, double w, double h)
    : x(x), y(y), w(w), h(h),
      labels(style_sheet(), {x + 2, y + 26, x + w - 2, y + h - 40}) {}

void fit(Panel& p, const Context& c) {
  const double left = 95, right = 95, top = 100, bottom = 85;
  const double cw = p.w - left - right, ch = p.h - top - bottom;
  const double bw = c.xmax - c.xmin, bh = c.ymax - c.ymin;
  p.k = std::min(bw > 0 ? cw / bw : 1e300, bh > 0 ? ch / bh : 1e300);
  if (p.k > 1e299) p.k = 1;
  p.ox = p.x + left + (cw - p.k * bw) / 2 - p.k * c.xmin;
  p.oy = p.y + top + (ch + p.k * bh) / 2 + p.k * c.ymin;
}

void panel_frame(Document& svg, const Panel& p, const std::string& title) {
  svg.rect(p.x, p.y, p.w, p.h, "panel");
  svg.text({p.x + 12, p.y + 20}, title, "title", "start");
}

void panel_notes(Document& svg, const Panel& p, const std::string& note) {
  svg.text({p.x + 12, p.y + p.h - 12}, note, "note", "start");
  if (p.labels.left_out() > 0)
    svg.text({p.x + 12, p.y + p.h - 27}, p.labels.left_out_note(), "note", "start");
}

void members(Document& svg, const Panel& p, const Context& c,
             const std::string& cls) {
  for (const Member& m : c.frame.members) {
    const Joint& a = c.frame.joint(m.i);
    const Joint& b = c.frame.joint(m.j);
    svg.line(p.at(a.x, a.y), p.at(b.x, b.y), cls);
  }
}

void joint_marks(Document& svg, Panel& p, const Context& c, bool frame_panel) {
  const JointMarks marks = read_joints(c.frame, c.eq, c.size);
  const double dot = 2.5, circle = 3.5;  // radii
  if (frame_panel) {
    for (const int j : marks.rigid) {
      const Joint& joint = c.frame.joint(j);
      svg.circle(p.at(joint.x, joint.y), dot, "rigidjoint");
    }
    for (const Joint& joint : c.frame.joints) {
      const Pt q = p.at(joint.x, joint.y);
      p.labels.avoid({q.x - 4, q.y - 4, q.x + 4, q.y + 4});
    }
  }
  // A circle on one member's end stands on the member just off the joint,
  // touching the dot of the rigid joint the other ends make.
  for (const JointMarks::Hinge& h : marks.hinges) {
    const Joint& joint = c.frame.joint(h.joint);
    Pt q = p.at(joint.x, joint.y);
    if (h.member > 0) {
      const Member& m = c.frame.member(h.member);
      const Joint& other = c.frame.joint(m.i == h.joint ? m.j : m.i);
      q = q + (dot + circle + 0.5) * p.dir(other.x - joint.x, other.y - joint.y);
    }
    svg.circle(q, circle, "hinge");
    const double r = circle + 1;
    p.labels.avoid({q.x - r, q.y - r, q.x + r, q.y + r});
  }
}

std::array<double, 3> end_i(const Six& printed) {
  const Six f = local_from_printed(printed);
  return {f[0], f[1], f[2]};
}

}  // namespace plot
