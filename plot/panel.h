// What the four panels of pframe-plot's drawing share: the frame as the
// drawing sees it, a panel's place on the page and the model's place in it,
// the ranks of its labels, the style sheet, and the pieces every panel
// draws. Internal to plot/: the drawing's entry is plot/svg.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "drawing/labels.h"
#include "drawing/outline.h"
#include "files/name_map.h"
#include "frame/mechanics.h"
#include "drawing/svg_writer.h"

namespace plot {

using namespace audit;
using page::Box;
using page::Document;
using page::Label;
using page::Pt;

// Where two labels would overlap, the lower rank wins and the other is left
// out (and counted), never drawn on top.
enum Rank {
  kJointNumber,
  kLoadNote,    // load values, ties, imposed displacements and temperatures
  kEndMoment,   // a member's larger end moment, what it is checked for
  kKeyValue,    // a diagram's largest and smallest value, values at supports
  kOtherValue,  // the other end values and extremes
  kMemberName,
};

// The classes of pframe-plot's drawing and their looks; the text metrics
// read the sizes of its labels from them.
const page::StyleSheet& style_sheet();

// The frame, its printed results and what the panels work out once.
struct Context {
  const Frame& frame;
  const std::vector<std::array<double, 3>>& displacement;
  const std::vector<Six>& printed;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, size = 1;
  std::vector<std::array<int, 3>> eq;  // equation numbers, 0 = held
  const Solution* exact = nullptr;     // double precision, where solved
  const NameMap* names = nullptr;      // the model's names (--map), or none
  bool held(int joint, int d) const { return eq.at(joint - 1)[d] == 0; }
  bool support(int joint) const {
    return held(joint, 0) || held(joint, 1) || held(joint, 2);
  }
  bool clamp(int joint) const {
    return held(joint, 0) && held(joint, 1) && held(joint, 2);
  }
};

// One panel: a page rectangle, the model's place in it, and its labels,
// which keep clear of the title above and the notes below.
struct Panel {
  // `list`: px at the bottom, above the notes, kept for a list of what
  // found no room beside its member.
  Panel(double x, double y, double w, double h, double list = 0);
  double x, y, w, h, list;
  double k = 1, ox = 0, oy = 0;  // page = (ox + k x, oy - k y)
  page::LabelPlacer labels;

  Pt at(double mx, double my) const { return {ox + k * mx, oy - k * my}; }
  Pt dir(double vx, double vy) const { return page::unit({vx, -vy}); }
};

// The room round the frame in a panel, px: across (95 either side) and
// down (100 above for the title and the loads, 100 below for the supports
// and the notes).
inline constexpr double kFrameRoomX = 190, kFrameRoomY = 200;

// The scale at which a frame bw by bh fits a panel w by h with that room.
double fitted_scale(double w, double h, double bw, double bh);

// Centres the frame in the panel at scale k.
void place(Panel& p, const Context& c, double k);


// The panel's rectangle and title.
void panel_frame(Document& svg, const Panel& p, const std::string& title);

// The notes under a panel, a line each from the bottom up: its own, one
// more where given, and how many labels found no room.
void panel_notes(Document& svg, const Panel& p, const std::string& note,
                 const std::string& more = "");

// The frame's outline on the panel's page.
page::Outline outline_of(const Panel& p, const Context& c);

// Every member as a straight line of class `cls`.
void members(Document& svg, const Panel& p, const Context& c,
             const std::string& cls);

// The joints by what they are (frame/joints.h): in the frame panel a dot
// where members meet rigidly and a box no label may cover at every joint;
// in every panel an open circle at each hinge, which no label covers.
void joint_marks(Document& svg, Panel& p, const Context& c, bool frame_panel);

// The local forces at end i (f1, f2, f3) of a printed line NI .. MJ.
std::array<double, 3> end_i(const Six& printed);

// The lines of the list under the frame panel: the load notes that found no
// room beside their member, grouped by their words, each with the members
// it applies to.
inline constexpr double kListLine = 15;

// The panels' contents, after their frame and title. The frame panel
// returns how many lines its list needs; it writes them where the panel
// keeps room for as many.
int frame_panel(Document& svg, Panel& p, const Context& c);
void diagram(Document& svg, Panel& p, const Context& c, Quantity quantity);

}  // namespace plot
