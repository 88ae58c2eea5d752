// The label placer: the overlap test, the order of placing, the count of
// labels left out, and the schemes of candidate spots.
#include "drawing/labels.h"

#include <algorithm>
#include <cmath>

namespace audit::page {

LabelPlacer::LabelPlacer(const StyleSheet& style, Box room) : style_(style), room_(room) {
  const double width = room.x1 - room.x0, height = room.y1 - room.y0;
  if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) return;
  // Cells of some two labels' height; a page-sized room has a few thousand.
  constexpr double kCell = 32, kMostCells = 1 << 16;
  cell_ = kCell;
  while ((width / cell_ + 1) * (height / cell_ + 1) > kMostCells) cell_ *= 2;
  columns_ = static_cast<int>(std::ceil(width / cell_));
  rows_ = static_cast<int>(std::ceil(height / cell_));
  cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

bool LabelPlacer::cells_of(const Box& b, Cells& c) const {
  if (columns_ == 0 || std::isnan(b.x0) || std::isnan(b.y0) || std::isnan(b.x1) ||
      std::isnan(b.y1))
    return false;
  // Monotonic in v, so the cells of a point inside a box lie within the
  // box's range of cells. The cell is 32 px times a power of two: times its
  // reciprocal is the quotient exactly. Within the range, truncation is
  // the floor; beyond it (infinities too) the clamp decides alone, so no
  // call of floor is needed for the tens of thousands of trials of a
  // drawing's labels.
  const double per_cell = 1 / cell_;
  const auto index = [&](double v, double origin, int count) {
    const double at = (v - origin) * per_cell;
    if (!(at > 0)) return 0;
    if (at >= count - 1) return count - 1;
    return static_cast<int>(at);
  };
  c = {index(b.x0, room_.x0, columns_), index(b.y0, room_.y0, rows_),
       index(b.x1, room_.x0, columns_), index(b.y1, room_.y0, rows_)};
  return true;
}

void LabelPlacer::take(const Box& b) {
  const int at = static_cast<int>(taken_.size());
  taken_.push_back(b);
  Cells c;
  if (!cells_of(b, c)) return;
  for (int y = c.y0; y <= c.y1; ++y)
    for (int x = c.x0; x <= c.x1; ++x)
      cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
             static_cast<std::size_t>(x)]
          .push_back(at);
}

Label LabelPlacer::make(int rank, double weight, const std::string& text,
                        const std::string& cls) const {
  Label l;
  l.rank = rank, l.weight = weight, l.text = text, l.cls = cls;
  l.w = style_.text_width(text, cls) + 2;
  l.h = style_.text_height(cls) + 1;
  return l;
}

bool LabelPlacer::fits(const Box& b) const {
  if (!(b.x0 >= room_.x0 && b.x1 <= room_.x1 && b.y0 >= room_.y0 && b.y1 <= room_.y1))
    return false;
  Cells c;
  if (!cells_of(b, c))
    return std::none_of(taken_.begin(), taken_.end(),
                        [&](const Box& o) { return o.overlaps(b); });
  for (int y = c.y0; y <= c.y1; ++y)
    for (int x = c.x0; x <= c.x1; ++x)
      for (int k : cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
                          static_cast<std::size_t>(x)])
        if (taken_[static_cast<std::size_t>(k)].overlaps(b)) return false;
  return true;
}

CssRule leader_rule() { return {".leader", "stroke: #888; stroke-width: 0.8;"}; }

std::vector<Box> LabelPlacer::leader_boxes(Pt from, const Box& b, Pt& to) {
  to = {std::clamp(from.x, b.x0, b.x1), std::clamp(from.y, b.y0, b.y1)};
  std::vector<Box> out;
  const double span = length(to - from);
  // Boxes of 2 px every 3 px, short of both ends: the leader leaves its dot
  // (and the lines that meet there) and meets its label.
  for (double t = 7; t + 2 < span; t += 3) {
    const Pt q = from + (t / span) * (to - from);
    out.push_back({q.x - 1, q.y - 1, q.x + 1, q.y + 1});
  }
  return out;
}

void LabelPlacer::place(Document& svg) {
  std::stable_sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.weight > b.weight;
  });
  for (const Label& l : labels_) {
    bool placed = false;
    for (std::size_t k = 0; k < l.spots.size(); ++k) {
      const Pt& c = l.spots[k];
      const bool anchored =
          !std::isnan(l.anchor.x) && std::any_of(l.led.begin(), l.led.end(), [&](const auto& r) {
            return k >= r.first && k < r.second;
          });
      const Box b{c.x - l.w / 2, c.y - l.h / 2, c.x + l.w / 2, c.y + l.h / 2};
      if (!fits(b)) continue;
      if (anchored) {
        Pt to{};
        const std::vector<Box> leader = leader_boxes(l.anchor, b, to);
        if (length(to - l.anchor) > kLeaderFrom) {
          if (!std::all_of(leader.begin(), leader.end(), [&](const Box& q) { return fits(q); }))
            continue;
          for (const Box& q : leader) take(q);
          svg.line(l.anchor, to, "leader");
        }
      }
      take(b);
      svg.text({c.x, c.y + style_.baseline_below_middle(l.cls)}, l.text, l.cls);
      placed = true;
      break;
    }
    if (placed) continue;
    if (l.listed > 0)
      listed_.push_back(l);
    else
      ++left_out_;
  }
  labels_.clear();
}

std::string LabelPlacer::left_out_note() const {
  if (left_out_ == 0) return "";
  return std::to_string(left_out_) + (left_out_ == 1 ? " label" : " labels") +
         " left out where labels would overlap";
}

Pt beside(const Label& l, Pt p, Pt push, double gap) {
  return p + (0.5 * l.w * std::fabs(push.x) + 0.5 * l.h * std::fabs(push.y) + gap) * push;
}

void spots_around(Label& l, Pt p, Pt push) {
  const Pt across = turned(push);
  for (double gap : {2.0, 6.0, 10.0, 20.0})
    for (double shift : {0.0, 12.0, -12.0, 24.0, -24.0})
      l.spots.push_back(beside(l, p + shift * across, push, gap));
}

void spots_all_round(Label& l, Pt p, Pt away) {
  const Pt side = turned(away);
  const Pt ways[] = {unit(away + side),         unit(away - side),
                     away,                      unit(-1.0 * away + side),
                     unit(-1.0 * away - side),  side,
                     -1.0 * side,               -1.0 * away};
  for (double gap : {4.0, 10.0, 18.0, 28.0})
    for (const Pt& way : ways) l.spots.push_back(beside(l, p, way, gap));
}

void spots_beside(Label& l, const std::function<Pt(double)>& at, Pt normal) {
  for (double gap : {3.0, 11.0, 20.0})
    for (double t : {0.35, 0.5, 0.65, 0.2, 0.8, 0.1, 0.9, 0.42, 0.58, 0.28, 0.72})
      for (double sense : {1.0, -1.0}) l.spots.push_back(beside(l, at(t), sense * normal, gap));
}

void spots_led(Label& l, Pt anchor, Pt push) {
  l.anchor = anchor;
  const Pt across = turned(push);
  const std::size_t first = l.spots.size();
  for (double gap : {22.0, 36.0, 52.0, 70.0})
    for (double shift : {0.0, 18.0, -18.0, 36.0, -36.0, 60.0, -60.0, 90.0, -90.0, 120.0, -120.0})
      l.spots.push_back(beside(l, anchor + shift * across, push, gap));
  l.led.emplace_back(first, l.spots.size());
}

void spot_across(Label& l, Pt base, Pt out) { l.spots.push_back(beside(l, base, -1.0 * out, 3)); }

void spots_along(Label& l, const Curve& curve) {
  for (double gap : {5.0, 10.0, 15.0, 22.0})
    for (double t : {0.5, 0.3, 0.7, 0.15, 0.85}) {
      const CurvePoint c = curve.at(t * curve.length);
      l.spots.push_back(beside(l, c.drawn, c.out, gap));
    }
  const CurvePoint middle = curve.at(0.5 * curve.length);
  spots_led(l, middle.drawn, middle.out);
  for (double t : {0.5, 0.3, 0.7}) {
    const CurvePoint c = curve.at(t * curve.length);
    spot_across(l, c.base, c.out);
  }
}

void spots_near_end(Label& l, const Curve& curve, int end) {
  const double span = curve.length * curve.scale;  // px
  // The label's extent along the base; its box starts 2 px in from the end.
  const double extent = 0.5 * l.w * std::fabs(curve.along.x) + 0.5 * l.h * std::fabs(curve.along.y);
  std::vector<double> offsets;  // of its centre from the end, px
  for (double o = extent + 2; o <= std::max(extent + 2, 0.5 * span); o += 6)
    offsets.push_back(o);
  if (offsets.front() + extent > span) offsets = {0.5 * span};  // a span too short
  auto at = [&](double o) { return curve.at((end ? span - o : o) / curve.scale); };
  // Only as far in as the curve keeps to the end's side: past a change of
  // sign the label would stand on the other side of its member.
  const Pt side = at(0).out;
  for (std::size_t k = 1; k < offsets.size(); ++k) {
    const Pt here = at(offsets[k]).out;
    if (here.x * side.x + here.y * side.y <= 0) {
      offsets.resize(k);
      break;
    }
  }
  for (double gap : {5.0, 10.0, 15.0, 21.0, 27.0, 35.0, 45.0})
    for (double o : offsets) {
      const CurvePoint c = at(o);
      l.spots.push_back(beside(l, c.drawn, c.out, gap));
    }
  const CurvePoint first = at(offsets.front());
  spots_led(l, first.drawn, first.out);
  for (double o : offsets) {
    const CurvePoint c = at(o);
    spot_across(l, c.base, c.out);
  }
  // Last, across the base and further out, led back over it to the curve.
  spots_led(l, first.base, -1.0 * first.out);
  l.anchor = first.drawn;
}

void spots_at_peak(Label& l, Pt peak, Pt out, Pt base) {
  spots_around(l, peak, out);
  spots_led(l, peak, out);
  spot_across(l, base, out);
}

void spots_at_corner(Label& l, Pt corner, Pt out, Pt away, Pt base) {
  // The label's extent along the base, so that its box clears the corner.
  const double half = 0.5 * l.w * std::fabs(away.x) + 0.5 * l.h * std::fabs(away.y);
  for (double gap : {2.0, 10.0})
    for (double shift : {2.0, 10.0, 22.0})
      l.spots.push_back(beside(l, corner + (half + shift) * away, out, gap));
  spot_across(l, base + (half + 2) * away, out);
}

}  // namespace audit::page
