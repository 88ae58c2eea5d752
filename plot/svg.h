// The diagram: one self-contained SVG document with four panels (the frame
// with its supports, loads and deformed shape; N; Q; M). The writer and the
// label placer it draws with are drawing/svg_writer.h and drawing/labels.h,
// the frame's outline drawing/outline.h; the panels are plot/frame_panel.cpp
// and plot/diagrams.cpp.
#pragma once

#include <string>
#include <vector>

#include "files/name_map.h"
#include "frame/mechanics.h"
#include "frame/stability.h"

namespace plot {

// The drawing speaks of the frame in the companions' shared terms.
using namespace audit;

// The least page: a small frame is fitted to it, a larger one grows it.
inline constexpr int kSvgWidth = 1240;
inline constexpr int kSvgHeight = 1000;

struct Picture {
  std::string title;
  const Frame* frame = nullptr;
  const std::vector<std::array<double, 3>>* displacement =
      nullptr;                                // per joint
  const std::vector<Six>* printed = nullptr;  // per member, NI .. MJ
  // The frame solved in double precision, where it could be: it tells a
  // diagram that is zero from the rounding pframe leaves of it.
  const Solution* exact = nullptr;
  // Shown in red under the title, a line each, cut to the drawing's width;
  // where there are more than kWarningLines, the first ones and a count of
  // the others. The document grows by their band; the panels keep their size.
  std::vector<std::string> warnings;
  // The elastic critical load factor and its mode, where the frame was
  // solved: a fifth panel under the four.
  const CriticalLoad* critical = nullptr;
  // The model's names (--map): joints and members labelled by them in
  // place of their numbers. None: the numbers.
  const NameMap* names = nullptr;
};
inline constexpr int kWarningLines = 5;

std::string render_svg(const Picture& picture);

// The first bytes of every drawing: the mark by which pframe-plot knows a
// file it may replace.
const std::string& drawing_head();

}  // namespace plot
