// The SVG writer and the label placer on their own, with page positions
// worked by hand from the advance table and the schemes' gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawing/labels.h"
#include "drawing/outline.h"
#include "drawing/svg_writer.h"

namespace audit::page {
namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StyleSheet, MetricsReadTheRules) {
  const StyleSheet sheet({{".big", "fill: red; font-size: 16px; font-weight: bold;"},
                          {".heavy", "font-weight: bold;"},
                          {".plain", "font-size: 10.5px; fill: blue;"}});
  // The writer's rule for every text gives 11 px, regular.
  EXPECT_EQ(sheet.font_size("other"), 11);
  EXPECT_FALSE(sheet.bold("other"));
  EXPECT_EQ(sheet.font_size("big"), 16);
  EXPECT_TRUE(sheet.bold("big"));
  EXPECT_EQ(sheet.font_size("heavy"), 11);  // a weight alone keeps the size
  EXPECT_TRUE(sheet.bold("heavy"));
  EXPECT_EQ(sheet.font_size("plain"), 10.5);
  EXPECT_FALSE(sheet.bold("plain"));
  // Advances in em: a digit 0.637 regular, 0.696 bold; the point 0.318 and
  // 0.38; the minus 0.361 and 0.416.
  EXPECT_NEAR(sheet.text_width("10", "other"), 2 * 0.637 * 11, 1e-12);
  EXPECT_NEAR(sheet.text_width("-1.5", "big"), (0.416 + 0.696 + 0.38 + 0.696) * 16, 1e-12);
  EXPECT_NEAR(sheet.text_width("-1.5", "plain"), (0.361 + 0.637 + 0.318 + 0.637) * 10.5,
              1e-12);
  // A line is 1.17 em high, its baseline 0.93 em below its top.
  EXPECT_NEAR(sheet.text_height("big"), 1.17 * 16, 1e-12);
  EXPECT_NEAR(sheet.baseline_below_middle("other"), (0.93 - 1.17 / 2) * 11, 1e-12);
}

TEST(StyleSheet, ElementListsTheRulesInOrder) {
  const StyleSheet sheet({{".b", "fill: red;"}, {".a", "font-size: 12px;"}});
  const std::string css = sheet.element();
  EXPECT_EQ(css.rfind("<style>\ntext { font-family: 'DejaVu Sans'", 0), 0u);
  EXPECT_TRUE(has(css, "font-size: 11px;"));
  EXPECT_TRUE(has(css, " }\n.b { fill: red; }\n.a { font-size: 12px; }\n</style>\n"));
}

TEST(StyleSheet, RefusesWhatTheMetricsCannotFollow) {
  for (const CssRule& rule : std::vector<CssRule>{
           {".a", "font-size: 1.2em;"},
           {".a", "font-size: px;"},
           {".a", "font-weight: 700;"},
           {".a, .b", "font-size: 12px;"},
           {"text.a", "font-weight: bold;"}})
    EXPECT_THROW(StyleSheet({rule}), std::invalid_argument) << rule.declarations;
  // Elements and groups of classes may have any look that leaves the text's
  // size alone.
  EXPECT_NO_THROW(StyleSheet({{".a, .b", "fill: red;"}, {"line", "stroke: blue;"}}));
}

TEST(Document, ElementsAsText) {
  EXPECT_EQ(num(12.34), "12.3");
  EXPECT_EQ(num(-3.06), "-3.1");
  EXPECT_EQ(num(-0.04), "0.0");  // never -0.0
  EXPECT_EQ(escaped("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");

  const StyleSheet sheet(std::vector<CssRule>{});
  Document svg("<?xml?>\n", 200, 100, sheet, "#123456");
  svg.open_group("g1");
  svg.line({1, 2}, {3, 4}, "x");
  svg.circle({5, 6}, 2, "c");
  svg.text({7, 8}, "1 < 2", "t", "start");
  svg.polygon({{0, 0}, {1, 0}, {1, 1}}, "p");
  svg.placed({10, 20}, -90, "<line/>");
  svg.close_group();
  const std::string out = svg.finish();
  EXPECT_EQ(out.rfind("<?xml?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
                      "height=\"100\" viewBox=\"0 0 200 100\">\n<style>\n",
                      0),
            0u);
  EXPECT_TRUE(has(out, "fill=\"#123456\"/></marker></defs>\n"));
  EXPECT_TRUE(has(out,
                  "<g id=\"g1\">\n"
                  "<line x1=\"1.0\" y1=\"2.0\" x2=\"3.0\" y2=\"4.0\" class=\"x\"/>\n"
                  "<circle cx=\"5.0\" cy=\"6.0\" r=\"2.0\" class=\"c\"/>\n"
                  "<text x=\"7.0\" y=\"8.0\" text-anchor=\"start\" class=\"t\">1 &lt; 2</text>\n"
                  "<polygon points=\"0.0,0.0 1.0,0.0 1.0,1.0\" class=\"p\"/>\n"
                  "<g transform=\"translate(10.0,20.0) rotate(-90.0)\"><line/></g>\n"
                  "</g>\n</svg>\n"));
}

TEST(Document, CountsHeadsAndTextsKeptWithinBounds) {
  // A count from a value: whole toward zero, within the bounds, a NaN and
  // values beyond int's range at a bound (3E+09 arrows once were undefined).
  struct Row {
    double value;
    int whole;
  } rows[] = {{25.9, 25}, {0.5, 0}, {-0.5, 0}, {3e9, 200}, {1e300, 200}, {-1e30, 0},
              {std::nan(""), 0}, {HUGE_VAL, 200}, {-HUGE_VAL, 0}, {200, 200}};
  for (const Row& r : rows) EXPECT_EQ(whole_within(r.value, 0, 200), r.whole) << r.value;

  // The marker's head, 7 px for its 10 units with its tip at (10, 5) and
  // refX 9: 0.7 px beyond the point, its base 6.3 px behind and 3.5 px
  // either side; 1 px more all round.
  const Box right = arrowhead({100, 50}, {1, 0});
  EXPECT_DOUBLE_EQ(right.x0, 92.7);
  EXPECT_DOUBLE_EQ(right.x1, 101.7);
  EXPECT_DOUBLE_EQ(right.y0, 45.5);
  EXPECT_DOUBLE_EQ(right.y1, 54.5);
  const Box down = arrowhead({0, 0}, {0, 1});
  EXPECT_DOUBLE_EQ(down.y0, -7.3);
  EXPECT_DOUBLE_EQ(down.y1, 1.7);

  // What a UTF-8 document cannot hold becomes U+FFFD, a character for each
  // byte that starts none; whole characters stay.
  const std::string bad = "\xEF\xBF\xBD";
  EXPECT_EQ(escaped("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(escaped("a\xFF" "b"), "a" + bad + "b");
  EXPECT_EQ(escaped("a\xC3"), "a" + bad);                // cut short
  EXPECT_EQ(escaped("\xC0\xAF"), bad + bad);             // overlong
  EXPECT_EQ(escaped("\xED\xA0\x80"), bad + bad + bad);   // a surrogate
  EXPECT_EQ(escaped("x\x01y\x7F"), "x" + bad + "y" + bad);
  EXPECT_EQ(escaped("\t\n"), "\t\n");

  // A text cut to a width: whole where it fits; else the longest start that
  // fits with "...", never half a character.
  const StyleSheet sheet(std::vector<CssRule>{});
  EXPECT_EQ(sheet.fitted("1010", "x", 28.1), "1010");  // 4 x 0.637 x 11 = 28.03
  const std::string text = "10\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "101010";
  for (double width : {20.0, 30.0, 45.0, 60.0}) {
    const std::string cut = sheet.fitted(text, "x", width);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(sheet.text_width(cut, "x"), width);
    const std::string start = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(text.rfind(start, 0), 0u);
    EXPECT_EQ(escaped(start), start) << width;  // whole characters only
  }
}

// A label "10" of the writer's 11 px: 2 x 0.637 x 11 = 14.014 px of text,
// a box 16.014 wide and 1.17 x 11 + 1 = 13.87 high; its baseline lies
// 0.345 x 11 = 3.795 below its centre.
class Placer : public ::testing::Test {
 protected:
  const StyleSheet sheet{std::vector<CssRule>{}};
  LabelPlacer placer{sheet, {0, 0, 200, 200}};
  Document svg{"", 200, 200, sheet, "#000"};

  Label at(int rank, double weight, std::vector<Pt> spots) {
    Label l = placer.make(rank, weight, "10", "value");
    l.spots = std::move(spots);
    return l;
  }
  // The page text of a label placed with its centre at (x, y).
  static std::string drawn(const std::string& x, const std::string& y) {
    return "<text x=\"" + x + "\" y=\"" + y + "\" text-anchor=\"middle\" class=\"value\">10<";
  }
};

TEST_F(Placer, LabelBoxFromTheMetrics) {
  const Label l = placer.make(0, 0, "10", "value");
  EXPECT_NEAR(l.w, 16.014, 1e-12);
  EXPECT_NEAR(l.h, 13.87, 1e-12);
}

TEST_F(Placer, AnOverlappedLabelTakesItsNextSpot) {
  placer.want(at(0, 0, {{100, 100}}));
  // 5 px to the right: the boxes (about 92 to 108 and 97 to 113) overlap.
  placer.want(at(1, 0, {{105, 100}, {100, 130}}));
  placer.place(svg);
  const std::string out = svg.finish();
  EXPECT_TRUE(has(out, drawn("100.0", "103.8")));
  EXPECT_TRUE(has(out, drawn("100.0", "133.8")));
  EXPECT_FALSE(has(out, drawn("105.0", "103.8")));
  EXPECT_EQ(placer.left_out(), 0);
  EXPECT_EQ(placer.left_out_note(), "");
}

TEST_F(Placer, ALabelWithNoFreeSpotIsLeftOutAndCounted) {
  placer.avoid({150, 150, 160, 160});  // a symbol
  placer.want(at(0, 0, {{100, 100}}));
  placer.want(at(1, 0, {{100, 100}, {101, 105}}));  // both overlap the first
  placer.want(at(1, 0, {{155, 155}}));              // on the symbol
  placer.want(at(1, 0, {{5, 100}}));                // box out of the room at 0
  placer.place(svg);
  EXPECT_EQ(placer.left_out(), 3);
  EXPECT_EQ(placer.left_out_note(), "3 labels left out where labels would overlap");
  // The placed boxes stay taken for the next round.
  placer.want(at(0, 0, {{100, 100}}));
  placer.place(svg);
  EXPECT_EQ(placer.left_out(), 4);
}

TEST_F(Placer, RankThenWeightThenTheOrderWanted) {
  placer.want(at(1, 9, {{100, 100}}));  // a higher rank loses, whatever its weight
  placer.want(at(0, 1, {{100, 100}, {100, 40}}));
  placer.want(at(0, 2, {{100, 100}, {100, 160}}));  // heavier: placed first
  placer.want(at(2, 0, {{40, 40}}));
  placer.want(at(2, 0, {{40, 40}, {40, 160}}));  // wanted later: placed later
  placer.place(svg);
  const std::string out = svg.finish();
  EXPECT_TRUE(has(out, drawn("100.0", "103.8")));  // the weight 2
  EXPECT_TRUE(has(out, drawn("100.0", "43.8")));   // the weight 1, on its second
  EXPECT_FALSE(has(out, drawn("100.0", "163.8")));
  EXPECT_TRUE(has(out, drawn("40.0", "43.8")));
  EXPECT_TRUE(has(out, drawn("40.0", "163.8")));
  EXPECT_EQ(placer.left_out(), 1);  // the rank 1
  EXPECT_EQ(placer.left_out_note(), "1 label left out where labels would overlap");
}

// A label at a led spot far from its anchor is joined to it by a leader,
// which later labels keep clear of; a led spot whose leader would cross a
// taken box is passed over; a spot not led gets no leader however far.
TEST_F(Placer, LeadersJoinFarSpotsToTheirAnchor) {
  Label far = at(0, 0, {{100, 40}, {100, 160}});
  far.anchor = {100, 100};
  far.led = {{0, 2}};
  placer.avoid({95, 60, 105, 64});  // across the way up: the leader to 40 crosses it
  placer.want(far);
  Label plain = at(0, 0, {{40, 40}});
  plain.anchor = {40, 100};  // not led: no leader
  placer.want(plain);
  placer.want(at(1, 0, {{100, 130}, {150, 130}}));  // on the leader down: moves
  placer.place(svg);
  const std::string out = svg.finish();
  EXPECT_FALSE(has(out, drawn("100.0", "43.8")));
  EXPECT_TRUE(has(out, drawn("100.0", "163.8")));
  // From the anchor to the nearest point of the box, 160 - 6.9 down.
  EXPECT_TRUE(has(out, "<line x1=\"100.0\" y1=\"100.0\" x2=\"100.0\" y2=\"153.1\" class=\"leader\"/>"));
  EXPECT_EQ(out.find("y1=\"100.0\" x2=\"40.0\""), std::string::npos);
  EXPECT_TRUE(has(out, drawn("150.0", "133.8")));
  EXPECT_EQ(placer.left_out(), 0);
}

// A label its drawing can list elsewhere is handed back, not counted.
TEST_F(Placer, AListedLabelWithoutRoomIsHandedBack) {
  placer.want(at(0, 0, {{100, 100}}));
  Label listed = at(1, 0, {{100, 100}});
  listed.listed = 7;
  placer.want(listed);
  placer.want(at(1, 0, {{101, 101}}));
  placer.place(svg);
  EXPECT_EQ(placer.left_out(), 1);
  ASSERT_EQ(placer.listed().size(), 1u);
  EXPECT_EQ(placer.listed()[0].listed, 7);
}

TEST_F(Placer, BoxesThatTouchDoNotOverlap) {
  placer.avoid({50, 50, 60, 60});
  EXPECT_TRUE(placer.fits({60, 50, 70, 60}));   // shares an edge
  EXPECT_FALSE(placer.fits({59, 50, 70, 60}));  // 1 px into it
  EXPECT_TRUE(placer.fits({0, 0, 10, 10}));     // on the room's edge
  EXPECT_FALSE(placer.fits({-1, 0, 10, 10}));   // out of the room
  EXPECT_FALSE(placer.fits({190, 190, 200.5, 195}));
}

// A coordinate as the C library's %.1f writes it (the exact binary value
// rounded, ties to even), wherever the writer takes its own way: halves and
// quarters that are exact ties, their neighbours one step either side,
// random values over many orders up to and beyond 1e17, and what is never
// a finite number. (Into the writer's 32 bytes, which cut the text of a
// value beyond 1e30 short; a drawing has none.)
TEST(Document, CoordinatesAsTheLibraryWritesThem) {
  const auto library = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::fabs(v) < 0.05 ? 0.0 : v);
    return std::string(text);
  };
  std::vector<double> values = {0.05, -0.05, 0.15, 0.25, -0.25, 0.35, 0.45, 0.95, 1.05,
                                2.25, -2.75, 999.95, 1e15 + 0.25, 1e16 + 2, 99999999999999.95,
                                1e17, -1e17, 3e17, 1e300, HUGE_VAL, -HUGE_VAL, NAN};
  std::mt19937_64 random(7);
  for (int k = 0; k < 200000; ++k) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-3, 18)(random));
    double v = (random() & 1 ? -1 : 1) * magnitude;
    if (k % 4 == 0) v = std::round(v * 4) / 4;  // quarters: exact ties at .25 and .75
    values.push_back(v);
  }
  for (std::size_t k = 0, n = values.size(); k < n; ++k) {
    values.push_back(std::nextafter(values[k], HUGE_VAL));
    values.push_back(std::nextafter(values[k], -HUGE_VAL));
  }
  for (double v : values) ASSERT_EQ(num(v), library(v)) << v;
}

// The placer looks only at the boxes near a candidate; whether a box fits
// must still be the rule itself: inside the room and overlapping no box
// taken. Random boxes, many on the edges of the placer's cells (whole
// multiples of 16 px) or touching one another, some far outside the room,
// infinite or NaN, against that rule tested box by box. Rooms of a page,
// of a strip and one off the origin.
TEST(PlacerNeighbours, FitsIsTheRuleOverEveryBoxTaken) {
  const StyleSheet sheet{std::vector<CssRule>{}};
  std::mt19937 random(20261231);
  const auto coordinate = [&](double low, double high) {
    switch (random() % 4) {
      case 0:  // on a cell edge
        return 16.0 * std::floor(std::uniform_real_distribution<double>(low, high)(random) / 16);
      default:
        return std::round(std::uniform_real_distribution<double>(low, high)(random) * 4) / 4;
    }
  };
  const Box rooms[] = {{0, 0, 1100, 800}, {0, 0, 4000, 40}, {-333.5, 120.25, 500, 900}};
  int fitting = 0, refused = 0;
  for (const Box& room : rooms) {
    LabelPlacer placer{sheet, room};
    std::vector<Box> taken;
    const double w = room.x1 - room.x0, h = room.y1 - room.y0;
    for (int k = 0; k < 3000; ++k) {
      Box b;
      switch (random() % 40) {
        case 0: b = {room.x0 - w, room.y0 - h, room.x1 + w, room.y0 - 1}; break;  // above it
        case 1: b = {-HUGE_VAL, room.y0 + h / 3, room.x0 + w / 50, HUGE_VAL}; break;
        case 2: b = {NAN, room.y0, room.x1, room.y1}; break;
        default: {
          const double x = coordinate(room.x0 - 50, room.x1 + 50);
          const double y = coordinate(room.y0 - 50, room.y1 + 50);
          b = {x, y, x + coordinate(0, 40), y + coordinate(0, 20)};
        }
      }
      if (k % 3 == 0) {  // a candidate
        const bool rule = b.x0 >= room.x0 && b.x1 <= room.x1 && b.y0 >= room.y0 &&
                          b.y1 <= room.y1 &&
                          std::none_of(taken.begin(), taken.end(),
                                       [&](const Box& o) { return o.overlaps(b); });
        ASSERT_EQ(placer.fits(b), rule) << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
        ++(rule ? fitting : refused);
      } else if (k % 6 == 1) {  // a box that touches the last one taken
        if (!taken.empty()) {
          const Box& t = taken.back();
          b = {t.x1, t.y0, t.x1 + (t.x1 - t.x0), t.y1};
        }
        placer.avoid(b);
        taken.push_back(b);
      } else {
        placer.avoid(b);
        taken.push_back(b);
      }
    }
  }
  // Both answers are met often enough to mean something.
  EXPECT_GT(fitting, 100);
  EXPECT_GT(refused, 100);
}

TEST_F(Placer, Beside) {
  const Label l = placer.make(0, 0, "10", "value");
  // Half the box along the push, then the gap.
  const Pt right = beside(l, {0, 0}, {1, 0}, 2);
  EXPECT_NEAR(right.x, 16.014 / 2 + 2, 1e-12);
  EXPECT_NEAR(right.y, 0, 1e-12);
  const Pt up = beside(l, {10, 10}, {0, -1}, 3);
  EXPECT_NEAR(up.x, 10, 1e-12);
  EXPECT_NEAR(up.y, 10 - (13.87 / 2 + 3), 1e-12);
}

TEST_F(Placer, SchemesOfSpots) {
  const double half_w = 16.014 / 2, half_h = 13.87 / 2;
  Label around = placer.make(0, 0, "10", "value");
  spots_around(around, {0, 0}, {1, 0});
  ASSERT_EQ(around.spots.size(), 20u);  // 4 gaps (2, 6, 10, 20) x 5 shifts
  EXPECT_NEAR(around.spots[1].x, half_w + 2, 1e-12);  // shifted 12 across
  EXPECT_NEAR(around.spots[1].y, 12, 1e-12);
  EXPECT_NEAR(around.spots[19].x, half_w + 20, 1e-12);
  EXPECT_NEAR(around.spots[19].y, -24, 1e-12);
  EXPECT_TRUE(around.led.empty());  // beside its point: no leader

  Label round = placer.make(0, 0, "10", "value");
  spots_all_round(round, {0, 0}, {0, 1});  // away from the members: down
  ASSERT_EQ(round.spots.size(), 32u);       // 4 gaps x 8 directions
  // First between down and one side (a quarter turn of down is left).
  EXPECT_LT(round.spots[0].x, 0);
  EXPECT_GT(round.spots[0].y, 0);
  EXPECT_NEAR(round.spots[2].y, half_h + 4, 1e-12);  // then straight down
  EXPECT_NEAR(round.spots[7].y, -(half_h + 4), 1e-12);  // and last straight up

  Label name = placer.make(0, 0, "10", "value");
  spots_beside(name, [](double t) { return Pt{100 * t, 0}; }, {0, 1});
  ASSERT_EQ(name.spots.size(), 66u);  // 3 gaps x 11 places x 2 sides
  EXPECT_NEAR(name.spots[0].x, 35, 1e-12);
  EXPECT_NEAR(name.spots[0].y, half_h + 3, 1e-12);
  EXPECT_NEAR(name.spots[1].y, -(half_h + 3), 1e-12);

  // A curve 20 px over a base along x, drawn on the page's up side.
  Curve curve;
  curve.length = 100, curve.scale = 1, curve.along = {1, 0};
  curve.at = [](double x) { return CurvePoint{{x, 0}, {x, -20}, {0, -1}}; };

  Label flat = placer.make(0, 0, "10", "value");
  spots_along(flat, curve);
  // 4 gaps x 5 places, 44 led from the middle (4 gaps x 11 shifts), 3
  // across.
  ASSERT_EQ(flat.spots.size(), 67u);
  EXPECT_NEAR(flat.spots[0].x, 50, 1e-12);
  EXPECT_NEAR(flat.spots[0].y, -20 - (half_h + 5), 1e-12);
  ASSERT_EQ(flat.led.size(), 1u);
  EXPECT_EQ(flat.led[0], std::make_pair(std::size_t{20}, std::size_t{64}));
  EXPECT_NEAR(flat.anchor.x, 50, 1e-12);
  EXPECT_NEAR(flat.anchor.y, -20, 1e-12);
  EXPECT_NEAR(flat.spots[20].y, -20 - (half_h + 22), 1e-12);  // the nearest led
  EXPECT_NEAR(flat.spots[66].x, 70, 1e-12);
  EXPECT_NEAR(flat.spots[66].y, half_h + 3, 1e-12);  // across the base

  // From end j inward: centres 10.007 px (half the box and 2) to 46.007 px
  // (no further than the middle) in, every 6 px: 7 places x 7 gaps, 44 led
  // from the nearest, 7 across, 44 led across the base.
  Label end = placer.make(0, 0, "10", "value");
  spots_near_end(end, curve, 1);
  ASSERT_EQ(end.spots.size(), 144u);
  EXPECT_NEAR(end.spots[0].x, 100 - (half_w + 2), 1e-9);
  EXPECT_NEAR(end.spots[6].x, 100 - (half_w + 2 + 36), 1e-9);
  EXPECT_NEAR(end.spots[99].y, half_h + 3, 1e-12);  // the last across
  ASSERT_EQ(end.led.size(), 2u);
  EXPECT_EQ(end.led[0], std::make_pair(std::size_t{49}, std::size_t{93}));
  EXPECT_EQ(end.led[1], std::make_pair(std::size_t{100}, std::size_t{144}));
  EXPECT_NEAR(end.anchor.y, -20, 1e-12);  // led from the curve, either way
  EXPECT_GT(end.spots[100].y, 0);         // the led ones across: under the base
  // A span shorter than the label: its middle only.
  curve.length = 10;
  Label short_end = placer.make(0, 0, "10", "value");
  spots_near_end(short_end, curve, 0);
  ASSERT_EQ(short_end.spots.size(), 96u);  // 7 gaps, 44 led, 1 across, 44 led
  for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(short_end.spots[k].x, 5, 1e-12);
  EXPECT_NEAR(short_end.spots[51].x, 5, 1e-12);

  // A curve that changes sign half way: spots near end i only as far in as
  // the curve keeps the end's side, so none stands on the other side.
  Curve turning;
  turning.length = 100, turning.scale = 1, turning.along = {1, 0};
  turning.at = [](double x) {
    const double side = x < 20 ? -1 : 1;
    return CurvePoint{{x, 0}, {x, 20 * side}, {0, side}};
  };
  Label kept = placer.make(0, 0, "10", "value");
  spots_near_end(kept, turning, 0);
  for (std::size_t k = 0; k < 49; ++k) EXPECT_LT(kept.spots[k].y, 0) << k;

  Label peak = placer.make(0, 0, "10", "value");
  spots_at_peak(peak, {50, -20}, {0, -1}, {50, 0});
  ASSERT_EQ(peak.spots.size(), 65u);  // around it, led from it, then across
  EXPECT_NEAR(peak.spots[64].y, half_h + 3, 1e-12);

  // The right-hand side of a jump at x = 50: clear of the corner along the
  // base by half the box and 2, 10 or 22 px.
  Label corner = placer.make(0, 0, "10", "value");
  spots_at_corner(corner, {50, -20}, {0, -1}, {1, 0}, {50, 0});
  ASSERT_EQ(corner.spots.size(), 7u);
  EXPECT_NEAR(corner.spots[0].x, 50 + half_w + 2, 1e-12);
  EXPECT_NEAR(corner.spots[0].y, -20 - (half_h + 2), 1e-12);
  EXPECT_NEAR(corner.spots[5].x, 50 + half_w + 22, 1e-12);
  EXPECT_NEAR(corner.spots[6].x, 50 + half_w + 2, 1e-12);
  EXPECT_NEAR(corner.spots[6].y, half_h + 3, 1e-12);
}

}  // namespace
}  // namespace audit::page

namespace audit::page {
namespace {

// The page's scale: the fit where every member and storey is readable at
// it, else readable px over the shortest of them, within the most.
TEST(ReadableScale, TheShortestMemberOrStoreyDecides) {
  struct Row {
    const char* name;
    std::vector<double> xs, ys, lengths;
    double fit, readable, most, expected;
  };
  const Row rows[] = {
      // A portal 6 by 4 fitted at 100 px/m: its shortest, 4 m, is 400 px.
      {"fits", {0, 0, 6, 6}, {0, 4, 4, 0}, {4, 6, 4}, 100, 120, 24000, 100},
      // A beam cut into 1 m pieces fitted at 20 px/m: 120 px/m.
      {"short member", {0, 1, 2, 30}, {0, 0, 0, 0}, {1, 1, 28}, 20, 120, 24000, 120},
      // Members 6 m long, but levels 0.5 m apart (a mezzanine): 240 px/m.
      {"small storey", {0, 6, 0, 6}, {0, 0.5, 3, 3}, {6, 6, 6}, 20, 120, 24000, 240},
      // The page's most: 24000 px over 30 m is 800 px/m, below 1200.
      {"at most", {0, 0.1, 30}, {0, 0, 0}, {0.1, 29.9}, 20, 120, 24000, 800},
      // Joints 1E-9 apart stand at one level and a member that short counts
      // for nothing.
      {"coincident", {0, 1e-9, 6}, {0, 1e-9, 0}, {1e-9, 6}, 20, 120, 24000, 20},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(readable_scale(r.fit, r.xs, r.ys, r.lengths, r.readable, r.most), r.expected,
                1e-9)
        << r.name;
}

}  // namespace
}  // namespace audit::page
