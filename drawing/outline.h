// The frame's outline as both companions draw it: the members as lines, a
// support symbol at each held joint, a dot where members meet rigidly and an
// open circle at each hinge, the joints' and the members' numbers. The
// outline is given on the page already, in plain terms (points, held
// directions, the marks a reading of the joints gives), so that nothing here
// knows how a frame is stored; each drawing fills it from its own frame.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "drawing/labels.h"
#include "drawing/svg_writer.h"

namespace audit::page {

struct Outline {
  struct Joint {
    Pt at;                      // on the page
    std::array<bool, 3> held{};  // x, y, rotation
    bool support() const { return held[0] || held[1] || held[2]; }
  };
  struct Member {
    int i = 0, j = 0;  // 1-based joints
  };
  struct Hinge {
    int joint = 0;   // 1-based
    int member = 0;  // 1-based: the circle on that member's end; 0 at the joint
  };
  std::vector<Joint> joints;    // joint j at [j - 1]
  std::vector<Member> members;  // member m at [m - 1]
  std::vector<int> rigid;       // joints with a dot
  std::vector<Hinge> hinges;

  const Joint& joint(int j) const { return joints.at(static_cast<std::size_t>(j - 1)); }
};

// The classes the outline draws with and their looks, for a drawing's style
// sheet: member, ghost, support, ground, hatch, rigidjoint, hinge, jointno,
// memberno.
std::vector<CssRule> outline_rules();

// The page directions of the members that meet at joint j, and the one
// pointing away from them all (straight down where they cancel).
std::vector<Pt> member_directions(const Outline& o, int j);
Pt away_from(const std::vector<Pt>& directions);

// Every member as a straight line of class `cls`.
void draw_members(Document& svg, const Outline& o, const std::string& cls);

// A support symbol at every held joint, each a box no label may cover.
void draw_supports(Document& svg, LabelPlacer& labels, const Outline& o);

// The joints' marks: with `dots`, a dot at each rigid joint and a small box
// no label may cover at every joint; always an open circle at each hinge,
// which no label covers either.
void draw_joint_marks(Document& svg, LabelPlacer& labels, const Outline& o, bool dots);

// The members' first stretch from each joint kept clear of labels, so that
// a number stands between the members rather than on one.
void keep_members_clear(LabelPlacer& labels, const Outline& o);

// A polyline kept clear of labels: small boxes every 4 px along it, `half`
// px either side (a label's text over a line reads badly, and a line that
// ends at a value reads as its sign).
void keep_line_clear(LabelPlacer& labels, const std::vector<Pt>& points, double half);

// Each joint's number (class jointno), all round it, first away from its
// members; wanted at `rank`. `text(j)`, where given and not empty, stands
// in the number's place (a name).
void want_joint_numbers(LabelPlacer& labels, const Outline& o, int rank,
                        const std::function<std::string(int)>& text = {});

// Each member's name "m1" (class memberno) beside its middle, either side;
// `loaded(m)` for a member with loads drawn along it, whose name then also
// tries spots clear of their arrowheads. Wanted at `rank`. `text(m)`,
// where given and not empty, stands in the place of "m1".
void want_member_names(LabelPlacer& labels, const Outline& o, int rank,
                       const std::function<bool(int)>& loaded,
                       const std::function<std::string(int)>& text = {});

// The page grows with the frame: the scale (px per unit of the model's
// length) that keeps the shortest member and the smallest storey (the least
// height between two levels of joints) at least `readable` px long, and
// never smaller than `fit`, the scale that fits the frame to the page's
// least size; at most `most_px` / the frame's largest extent, so that a
// page stays of a size a browser opens. `xs` and `ys` are the joints'
// coordinates, `lengths` the members'.
double readable_scale(double fit, const std::vector<double>& xs, const std::vector<double>& ys,
                      const std::vector<double>& lengths, double readable, double most_px);

}  // namespace audit::page
