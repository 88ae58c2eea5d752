// The SVG writer the companions draw with: page geometry, the elements they
// use, and the style sheet together with the text metrics read from it.
//
// A label placer has to know how large a text will be before the browser
// lays it out. The metrics take each class's font size and weight from the
// same rules the document's <style> element lists, and the advances of the
// one font the writer's rule for every text names, so the sizes the placer
// reckons with and the sizes the browser draws cannot drift apart. Nothing
// here knows a frame: the classes and their looks are the document's own.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace audit::page {

inline constexpr double kPi = 3.14159265358979323846;

// A point or a direction on the page, in px; y points down.
struct Pt {
  double x, y;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
inline double length(Pt a) { return std::hypot(a.x, a.y); }
// The direction of a; straight down for a zero vector.
inline Pt unit(Pt a) {
  const double l = length(a);
  return l > 0 ? Pt{a.x / l, a.y / l} : Pt{0, 1};
}
inline Pt turned(Pt a) { return {-a.y, a.x}; }  // a quarter turn on the page

// A rectangle on the page, x0 <= x1 and y0 <= y1.
struct Box {
  double x0, y0, x1, y1;
  // Boxes that only touch do not overlap.
  bool overlaps(const Box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// A coordinate as the elements write it: one decimal, and 0.0 for anything
// that would print as -0.0.
std::string num(double value);
// The same, appended to `out`.
void append_num(std::string& out, double value);

// The whole part of `value` (toward zero) kept within least .. most, least
// for a NaN. Every count or index a drawing takes from a computed value goes
// through it: a double converted to int outside int's range is undefined, and
// a count that follows a value without bound follows it into gigabytes.
int whole_within(double value, int least, int most);

// The box that the arrowhead of arrow() and couple() covers when its tip is
// at `tip` and it points in the page direction `direction` (a unit vector).
Box arrowhead(Pt tip, Pt direction);

// Text made safe for an attribute or an element's content: the markup
// characters as entities, and whatever a document in UTF-8 cannot hold (a
// control character, a byte that is no part of a UTF-8 character, as a file
// name or a quoted line of a data file may have) as U+FFFD.
std::string escaped(const std::string& text);

// One rule of a style sheet: ".value" and "font-size: 10.5px", say.
struct CssRule {
  std::string selector;
  std::string declarations;
};

// The document's style sheet and the size of its texts. The writer's own
// rule for `text` comes first: the font the metrics measure (DejaVu Sans,
// regular and bold), 11 px, a white halo that keeps a label readable over a
// line. A class rule may set font-size (in px) and font-weight (bold or not);
// any other property leaves the metrics alone.
class StyleSheet {
 public:
  // The rules after the writer's own, in the order the <style> element
  // lists them. A font-size that is not a number of px throws
  // std::invalid_argument: the metrics could not follow it.
  explicit StyleSheet(std::vector<CssRule> rules);

  // The <style> element, one rule a line.
  std::string element() const;

  // The font size (px) and weight of a text of class `cls`: its class rule's
  // where it sets them, the rule for every text's otherwise.
  double font_size(const std::string& cls) const;
  bool bold(const std::string& cls) const;

  // The advance of `text` in class `cls`, a little generous for letters,
  // which labels rarely use.
  double text_width(const std::string& text, const std::string& cls) const;
  // The height of a line of class `cls`, and how far its baseline lies below
  // the middle of that line: a text centred on a point is written there.
  double text_height(const std::string& cls) const;
  // `text` as it fits in `width` px: whole where it does, else cut at a
  // character and ended with "...".
  std::string fitted(const std::string& text, const std::string& cls,
                     double width) const;
  double baseline_below_middle(const std::string& cls) const;

 private:
  struct TextLook {
    double size;
    bool bold;
  };
  std::vector<CssRule> rules_;  // the writer's rule first
  TextLook text_;               // what the rule for every text gives
  std::map<std::string, TextLook> classes_;
  TextLook look(const std::string& cls) const;
};

// One SVG document, written element by element. Coordinates go through
// num(); class names are written as given.
class Document {
 public:
  // Opens a document of width x height px: `head` first (the XML declaration
  // and whatever marks the program's drawings), the style sheet, the
  // arrowhead that arrow() and couple() end in, in colour `arrowhead`, and a
  // white page. `style` must outlive the document.
  Document(const std::string& head, int width, int height,
           const StyleSheet& style, const std::string& arrowhead);

  const StyleSheet& style() const { return style_; }

  void line(Pt a, Pt b, const std::string& cls);
  void polyline(const std::vector<Pt>& points, const std::string& cls);
  void polygon(const std::vector<Pt>& points, const std::string& cls);
  void circle(Pt centre, double r, const std::string& cls);
  void rect(double x, double y, double width, double height,
            const std::string& cls);
  // `anchor` is the text-anchor: start, middle or end.
  void text(Pt at, const std::string& text, const std::string& cls,
            const char* anchor = "middle");
  // A straight arrow with its head at `tip`; returns the box of its head,
  // which a label must not cover.
  Box arrow(Pt tail, Pt tip, const std::string& cls);
  // A curved arrow three quarters round `centre`: anticlockwise on the page
  // for a positive sense. Returns the box of its head.
  Box couple(Pt centre, double r, bool anticlockwise, const std::string& cls);
  // Elements in a local frame: translated to `origin`, turned `degrees`
  // clockwise on the page, the group of class `cls` where one is given.
  // `body` is written as it is.
  void placed(Pt origin, double degrees, const std::string& body,
              const std::string& cls = "");
  // An element the caller writes whole (a line of it, newline included).
  void raw(const std::string& element) { out_ += element; }
  void open_group(const std::string& id);
  void close_group();

  // Closes the document and hands back its text; write nothing after it.
  std::string finish();

 private:
  const StyleSheet& style_;
  std::string out_;
  void points(const char* element, const std::vector<Pt>& points,
              const std::string& cls);
};

}  // namespace audit::page
