// The label placer the companions' drawings share.
//
// Labels compete for room. Each has a rank (the lower placed first), a
// weight within its rank (the larger first) and candidate centres, the best
// first. A label takes the first centre where its box stays inside the room
// and clear of every box taken before it (the labels placed, the symbols
// they must not cover); where none is free it is left out and counted,
// never drawn over another. The candidates come from the generators below,
// one for each way of setting a label beside something; a drawing picks
// the generator, the placer knows nothing of what is drawn.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drawing/svg_writer.h"

namespace audit::page {

struct Label {
  int rank = 0;
  double weight = 0;
  std::string text, cls;
  double w = 0, h = 0;    // its box: the text's, 2 px wider and 1 px higher
  std::vector<Pt> spots;  // centres to try, the best first
  // What the label tells of (a dot, an end of a curve), where spots_led()
  // set it, and the spots that it added ([first, last) into spots): a label
  // placed at one of those, further than kLeaderFrom from the anchor, is
  // joined to it by a leader line, which no later label covers.
  Pt anchor{NAN, NAN};
  std::vector<std::pair<std::size_t, std::size_t>> led;
  // A drawing's number (> 0) for a label it can write in a list instead:
  // where such a label finds no spot, place() hands it back (listed()) and
  // does not count it as left out.
  int listed = 0;
};

// How far a label's box may stand from its anchor without a leader, px.
inline constexpr double kLeaderFrom = 18;

// The look of a leader line (class leader), for a drawing's style sheet.
CssRule leader_rule();

class LabelPlacer {
 public:
  // Labels may take `room`, measured by the metrics of `style`, which must
  // outlive the placer.
  LabelPlacer(const StyleSheet& style, Box room);

  // A label of the text's size, without spots yet.
  Label make(int rank, double weight, const std::string& text,
             const std::string& cls) const;
  // A box no label may overlap: a symbol, a stretch of a line.
  void avoid(const Box& box) { take(box); }
  // A label to place; nothing is drawn before place().
  void want(Label label) { labels_.push_back(std::move(label)); }
  // Whether a label's box would go there: inside the room, overlapping
  // nothing taken.
  bool fits(const Box& box) const;
  // Places every label wanted since the last call, by rank and weight (in
  // the order wanted where both are equal), writes each placed one into
  // `svg` (with its leader line, where it has one) and counts the others. A
  // spot with a leader is taken only where the leader, too, crosses nothing
  // taken. The boxes taken stay taken.
  void place(Document& svg);

  // How many labels found no free spot, and the note that says so ("" when
  // none).
  int left_out() const { return left_out_; }
  std::string left_out_note() const;
  // Labels a drawing could not write after all, counted with the others.
  void count_left_out(int count) { left_out_ += count; }
  // The labels with a list number that found no spot, in the order placed.
  const std::vector<Label>& listed() const { return listed_; }

 private:
  // The cells of the grid that a box meets, clamped to the grid: false where
  // there is no grid or the box has a NaN (it overlaps nothing).
  struct Cells {
    int x0, y0, x1, y1;
  };
  bool cells_of(const Box& box, Cells& cells) const;
  void take(const Box& box);
  // The small boxes along a leader from `from` to the nearest point of
  // `box`, and that point.
  static std::vector<Box> leader_boxes(Pt from, const Box& box, Pt& to);

  const StyleSheet& style_;
  Box room_;
  std::vector<Box> taken_;
  // The boxes taken, by the cells of a grid laid over the room: each box in
  // every cell it meets, so that a candidate is tested against its
  // neighbours only, not against the thousands of labels of a large frame.
  // A box that overlaps a candidate inside the room shares a point with it
  // there, and that point's cell is one both meet. No grid (every box
  // tested) where the room is not a finite area.
  double cell_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> cells_;  // indices into taken_, row by row
  std::vector<Label> labels_;
  std::vector<Label> listed_;
  int left_out_ = 0;
};

// The centre that sets `label` beside p, `gap` px away in the page
// direction `push` (a unit vector): the nearer edge of the box, measured
// along an axis-aligned push, is gap away.
Pt beside(const Label& label, Pt p, Pt push, double gap);

// The generators: each adds its candidates to the label's spots, so that
// they follow whatever spots the label has already.

// Beside p in direction `push`, then further out, each time straight out
// and then shifted either way across the push.
void spots_around(Label& label, Pt p, Pt push);

// All round a point (a joint's number): first the two directions between
// `away` (a unit vector) and either side of it, then away itself, then the
// two between the opposite and either side, either side, the opposite; then
// the same further out.
void spots_all_round(Label& label, Pt p, Pt away);

// Beside a straight segment, either side of it (a member's name): its
// middle first, then nearer either end, then further out. at(t) is the
// segment's point at fraction t of its length, `normal` a unit vector
// across it.
void spots_beside(Label& label, const std::function<Pt(double)>& at, Pt normal);

// A curve drawn over a straight base line (a diagram over a member), as the
// generators below see it.
struct CurvePoint {
  Pt base;   // on the base line
  Pt drawn;  // on the curve, over it
  Pt out;    // the unit page direction from the base to the curve's side
};
struct Curve {
  double length = 0;  // of the base, in the units at() takes
  double scale = 1;   // px per unit of length
  Pt along{1, 0};     // the unit page direction from the base's start to its end
  std::function<CurvePoint(double)> at;  // at a distance from the start
};

// Further out from `anchor` in direction `push` (a unit vector) and either
// way across it, each spot joined to the anchor by a leader: for when the
// spots beside the anchor are taken. Sets the label's anchor.
void spots_led(Label& label, Pt anchor, Pt push);

// Across the base from the curve, for when the curve's own side has no room.
void spot_across(Label& label, Pt base, Pt out);

// A curve of one value along its whole length: beside it at its middle,
// then either side, towards the ends, then further out; then across the
// base.
void spots_along(Label& label, const Curve& curve);

// The value at one end of the curve (end 0 at its start, 1 at its end):
// beside the curve inside the span, from that end inward in steps of 6 px,
// no further than the middle nor than the curve keeps the end's side, then
// further out, then led from further out; then across the base.
void spots_near_end(Label& label, const Curve& curve, int end);

// A peak of the curve at `peak`, the curve's side `out`, over `base`: around
// the peak, then across the base.
void spots_at_peak(Label& label, Pt peak, Pt out, Pt base);

// One side of a jump of the curve: beside the corner `corner` on the jump's
// side `away` (a unit page direction along the base), further along and
// further out; then across the base, the same way along.
void spots_at_corner(Label& label, Pt corner, Pt out, Pt away, Pt base);

}  // namespace audit::page
