// The pieces every panel of the drawing draws: its frame, title and notes,
// the members and the joints, the frame fitted to it.
#include "plot/panel.h"

#include <algorithm>

#include "frame/joints.h"

namespace plot {

Panel::Panel(double x, double y, double w, double h, double list)
    : x(x), y(y), w(w), h(h), list(list),
      labels(style_sheet(), {x + 2, y + 26, x + w - 2, y + h - 55 - list}) {}

// A frame without extent in one direction, such as a single horizontal beam, puts no limit on that
// direction: 1e300 loses to the other ratio. With w = 590 and bw = 10 the width allows (590 - 190)
// / 10 = 40. Without extent in both, the scale is 1.
double fitted_scale(double w, double h, double bw, double bh) {
  const double cw = w - kFrameRoomX, ch = h - kFrameRoomY;
  const double k = std::min(bw > 0 ? cw / bw : 1e300, bh > 0 ? ch / bh : 1e300);
  return k > 1e299 ? 1 : k;
}

// Solves Panel::at for the origin that centres the frame. Page y runs down, so oy adds k * bh
// where ox subtracts k * bw, putting ymin at the lower edge. The list's height comes off here,
// while fitted_scale knows only the height it is given.
void place(Panel& p, const Context& c, double k) {
  const double left = 0.5 * kFrameRoomX, top = 100;
  const double cw = p.w - kFrameRoomX, ch = p.h - kFrameRoomY - p.list;
  const double bw = c.xmax - c.xmin, bh = c.ymax - c.ymin;
  p.k = k;
  p.ox = p.x + left + (cw - p.k * bw) / 2 - p.k * c.xmin;
  p.oy = p.y + top + (ch + p.k * bh) / 2 + p.k * c.ymin;
}

void panel_frame(Document& svg, const Panel& p, const std::string& title) {
  svg.rect(p.x, p.y, p.w, p.h, "panel");
  svg.text({p.x + 12, p.y + 20}, title, "title", "start");
}

void panel_notes(Document& svg, const Panel& p, const std::string& note,
                 const std::string& more) {
  // An empty line is skipped without using up its 15 px, so the notes close up from the bottom.
  // The count of left-out labels is read at this call, so labels placed later are not in it.
  double y = p.y + p.h - 12;
  for (const std::string& line : {note, more, p.labels.left_out_note()}) {
    if (line.empty()) continue;
    svg.text({p.x + 12, y}, line, "note", "start");
    y -= 15;
  }
}

page::Outline outline_of(const Panel& p, const Context& c) {
  page::Outline o;
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    // Pushed in order of number, so joint j lands at index j - 1.
    o.joints.push_back({p.at(joint.x, joint.y), {c.held(j, 0), c.held(j, 1), c.held(j, 2)}});
  }
  for (const Member& m : c.frame.members) o.members.push_back({m.i, m.j});
  const JointMarks marks = read_joints(c.frame, c.eq, c.size);
  o.rigid = marks.rigid;
  for (const JointMarks::Hinge& h : marks.hinges) o.hinges.push_back({h.joint, h.member});
  return o;
}

void members(Document& svg, const Panel& p, const Context& c, const std::string& cls) {
  page::draw_members(svg, outline_of(p, c), cls);
}

void joint_marks(Document& svg, Panel& p, const Context& c, bool frame_panel) {
  page::draw_joint_marks(svg, p.labels, outline_of(p, c), frame_panel);
}

std::array<double, 3> end_i(const Six& printed) {
  const Six f = local_from_printed(printed);
  return {f[0], f[1], f[2]};
}

}  // namespace plot
