// The SVG writer: the elements as text, the style sheet, and the metrics of
// its texts read from the sheet's own rules.
#include "drawing/svg_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace audit::page {

namespace {

// The font the advances in text_width() measure, and the size of every text
// whose class sets none.
const CssRule kTextRule{
    "text",
    "font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 11px; fill: #222;\n"
    "       paint-order: stroke; stroke: white; stroke-width: 3px; "
    "stroke-linejoin: round;"};

// A text's line is 1.17 em high, its baseline 0.93 em below the top, so
// 0.93 - 1.17 / 2 em below the middle.
constexpr double kTextHeight = 1.17, kBaseline = 0.345;

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

// What one rule says of a text's size and weight.
struct Declared {
  std::optional<double> size;
  std::optional<bool> bold;
};

Declared declared(const CssRule& rule) {
  Declared out;
  std::string_view rest = rule.declarations;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    const std::string_view one = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const auto colon = one.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(one.substr(0, colon));
    const std::string_view value = trimmed(one.substr(colon + 1));
    const auto refuse = [&] {
      throw std::invalid_argument("the text metrics cannot follow " + rule.selector +
                                  " { " + std::string(name) + ": " +
                                  std::string(value) + " }");
    };
    if (name == "font-size") {
      double px = 0;
      const char* last = value.data() + value.size();
      const auto [stop, error] = std::from_chars(value.data(), last, px);
      if (error != std::errc() || std::string_view(stop, last - stop) != "px" || px <= 0)
        refuse();
      out.size = px;
    } else if (name == "font-weight") {
      if (value != "bold" && value != "normal") refuse();
      out.bold = value == "bold";
    }
  }
  return out;
}

// A selector of one class, ".value": the class's name, else empty.
std::string class_of(const std::string& selector) {
  if (selector.size() < 2 || selector[0] != '.') return {};
  for (char c : selector.substr(1))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return {};
  return selector.substr(1);
}

}  // namespace

void append_num(std::string& out, double value) {
  if (std::fabs(value) < 0.05) value = 0.0;
  // A drawing writes tens of thousands of coordinates, and the C library's
  // %.1f works through a multi-precision number each time. Ten times a
  // double is exact in the 64-bit significand of long double, so rounding
  // it to the nearest integer, ties to even, rounds the exact value as %.1f
  // does: below 2^63, adding 2^63 leaves a unit in the last place, so the
  // sum is that rounding (in the default rounding mode) plus 2^63. The
  // library stays for what lies beyond (and for NaN and infinities).
  // The digits go straight onto the document, with no string of their own.
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    if (std::fabs(value) < 1e17) {
      constexpr long double k2to63 = 9223372036854775808.0L;
      const long double tenths = std::fabs(static_cast<long double>(value) * 10);
      const long double rounded = (tenths + k2to63) - k2to63;
      const auto magnitude = static_cast<unsigned long long>(rounded);
      char text[24];
      char* end = text;
      if (value < 0 && magnitude != 0) *end++ = '-';
      end = std::to_chars(end, text + sizeof text, magnitude / 10).ptr;
      *end++ = '.';
      *end++ = static_cast<char>('0' + magnitude % 10);
      out.append(text, end);
      return;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  out += text;
}

std::string num(double value) {
  std::string text;
  append_num(text, value);
  return text;
}

int whole_within(double value, int least, int most) {
  if (!(value >= least)) return least;  // a NaN too
  if (value >= most) return most;
  return static_cast<int>(value);  // within int's range: truncation is defined
}

// The head of the marker that the document defines: its 10 units are 7 px,
// its tip (10, 5) stands 0.7 px beyond the point the marker is set at
// (refX 9), its base 6.3 px behind, 3.5 px either side of the line.
Box arrowhead(Pt tip, Pt d) {
  const Pt across = turned(d);
  const Pt points[3] = {tip + 0.7 * d, tip - 6.3 * d + 3.5 * across,
                        tip - 6.3 * d - 3.5 * across};
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Pt& p : points) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return {b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
}

namespace {

// The length of the UTF-8 character that starts text[at], 0 where none
// does: a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate or a code point beyond U+10FFFF.
std::size_t utf8_length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  unsigned least = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4, least = 0x10000;
  else
    return 0;
  if (at + n > text.size()) return 0;
  unsigned code = lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string escaped(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t n = utf8_length(text, at);
    if (n == 0 || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') ||
        c == 0x7F) {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      at += n == 0 ? 1 : n;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.append(text, at, n);
    }
    at += n;
  }
  return out;
}

StyleSheet::StyleSheet(std::vector<CssRule> rules) {
  rules_.push_back(kTextRule);
  for (CssRule& rule : rules) rules_.push_back(std::move(rule));
  const Declared base = declared(kTextRule);
  text_ = {base.size.value(), base.bold.value_or(false)};
  for (std::size_t k = 1; k < rules_.size(); ++k) {
    const Declared d = declared(rules_[k]);
    if (!d.size && !d.bold) continue;
    const std::string cls = class_of(rules_[k].selector);
    // A rule for more than one class, or for elements, would size texts
    // that the metrics look up by their class alone.
    if (cls.empty())
      throw std::invalid_argument("the text metrics know classes only, not " +
                                  rules_[k].selector);
    TextLook& look = classes_.emplace(cls, text_).first->second;
    if (d.size) look.size = *d.size;
    if (d.bold) look.bold = *d.bold;
  }
}

std::string StyleSheet::element() const {
  std::string out = "<style>\n";
  for (const CssRule& rule : rules_)
    out += rule.selector + " { " + rule.declarations + " }\n";
  return out + "</style>\n";
}

StyleSheet::TextLook StyleSheet::look(const std::string& cls) const {
  const auto found = classes_.find(cls);
  return found == classes_.end() ? text_ : found->second;
}

double StyleSheet::font_size(const std::string& cls) const { return look(cls).size; }

bool StyleSheet::bold(const std::string& cls) const { return look(cls).bold; }

// The advances of DejaVu Sans, in em, by kind of character: digits, the
// point, comma and space, the minus, the widest letters, other letters.
double StyleSheet::text_width(const std::string& text, const std::string& cls) const {
  const TextLook l = look(cls);
  double em = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9')
      em += l.bold ? 0.696 : 0.637;
    else if (ch == '.' || ch == ',' || ch == ' ')
      em += l.bold ? 0.38 : 0.318;
    else if (ch == '-')
      em += l.bold ? 0.416 : 0.361;
    else if (ch == 'm' || ch == 'w' || ch == 'M' || ch == 'W')
      em += l.bold ? 1.1 : 1.0;
    else
      em += l.bold ? 0.86 : 0.79;
  }
  return em * l.size;
}

std::string StyleSheet::fitted(const std::string& text, const std::string& cls,
                              double width) const {
  if (text_width(text, cls) <= width) return text;
  const std::string more = "...";
  const double room = width - text_width(more, cls);
  // The advances add up byte by byte: the cut is found in one pass, and
  // never splits a UTF-8 character.
  std::size_t keep = 0;
  double used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = std::max<std::size_t>(1, utf8_length(text, at));
    const double w = text_width(text.substr(at, n), cls);
    if (used + w > room) break;
    used += w, at += n, keep = at;
  }
  return text.substr(0, keep) + more;
}

double StyleSheet::text_height(const std::string& cls) const {
  return kTextHeight * font_size(cls);
}

double StyleSheet::baseline_below_middle(const std::string& cls) const {
  return kBaseline * font_size(cls);
}

Document::Document(const std::string& head, int width, int height, const StyleSheet& style,
                   const std::string& arrowhead)
    : style_(style) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  out_ = head + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  out_ += style.element();
  out_ +=
      "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
      "markerWidth=\"7\" markerHeight=\"7\" markerUnits=\"userSpaceOnUse\" "
      "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"" +
      arrowhead + "\"/></marker></defs>\n";
  out_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

void Document::line(Pt a, Pt b, const std::string& cls) {
  out_ += "<line x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" + num(b.x) +
          "\" y2=\"" + num(b.y) + "\" class=\"" + cls + "\"/>\n";
}

void Document::points(const char* element, const std::vector<Pt>& pts,
                      const std::string& cls) {
  // Appended piece by piece: a diagram's outline has hundreds of points.
  out_ += '<';
  out_ += element;
  out_ += " points=\"";
  for (std::size_t k = 0; k < pts.size(); ++k) {
    if (k) out_ += ' ';
    append_num(out_, pts[k].x);
    out_ += ',';
    append_num(out_, pts[k].y);
  }
  out_ += "\" class=\"";
  out_ += cls;
  out_ += "\"/>\n";
}

void Document::polyline(const std::vector<Pt>& pts, const std::string& cls) {
  points("polyline", pts, cls);
}

void Document::polygon(const std::vector<Pt>& pts, const std::string& cls) {
  points("polygon", pts, cls);
}

void Document::circle(Pt c, double r, const std::string& cls) {
  out_ += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) +
          "\" class=\"" + cls + "\"/>\n";
}

void Document::rect(double x, double y, double width, double height,
                    const std::string& cls) {
  out_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) +
          "\" height=\"" + num(height) + "\" class=\"" + cls + "\"/>\n";
}

void Document::text(Pt p, const std::string& s, const std::string& cls, const char* anchor) {
  out_ += "<text x=\"" + num(p.x) + "\" y=\"" + num(p.y) + "\" text-anchor=\"" + anchor +
          "\" class=\"" + cls + "\">" + escaped(s) + "</text>\n";
}

Box Document::arrow(Pt tail, Pt tip, const std::string& cls) {
  out_ += "<line x1=\"" + num(tail.x) + "\" y1=\"" + num(tail.y) + "\" x2=\"" + num(tip.x) +
          "\" y2=\"" + num(tip.y) + "\" class=\"" + cls + "\" marker-end=\"url(#head)\"/>\n";
  return arrowhead(tip, unit(tip - tail));
}

Box Document::couple(Pt c, double r, bool anticlockwise, const std::string& cls) {
  const double a0 = anticlockwise ? -0.75 * kPi : 0.75 * kPi;
  const double a1 = anticlockwise ? 0.75 * kPi : -0.75 * kPi;
  // Page y points down: an anticlockwise turn is a decreasing page angle.
  const Pt p0{c.x + r * std::cos(a0), c.y - r * std::sin(a0)};
  const Pt p1{c.x + r * std::cos(a1), c.y - r * std::sin(a1)};
  out_ += "<path d=\"M" + num(p0.x) + "," + num(p0.y) + " A" + num(r) + "," + num(r) +
          " 0 1 " + (anticlockwise ? "0 " : "1 ") + num(p1.x) + "," + num(p1.y) +
          "\" class=\"" + cls + "\" marker-end=\"url(#head)\"/>\n";
  // The head points along the arc where it ends: the way the angle runs.
  const double sense = anticlockwise ? 1 : -1;
  return arrowhead(p1, unit({-sense * std::sin(a1), -sense * std::cos(a1)}));
}

void Document::placed(Pt origin, double degrees, const std::string& body,
                      const std::string& cls) {
  out_ += "<g transform=\"translate(" + num(origin.x) + "," + num(origin.y) + ") rotate(" +
          num(degrees) + ")\"" + (cls.empty() ? "" : " class=\"" + cls + "\"") + ">" + body +
          "</g>\n";
}

void Document::open_group(const std::string& id) { out_ += "<g id=\"" + id + "\">\n"; }

void Document::close_group() { out_ += "</g>\n"; }

std::string Document::finish() {
  out_ += "</svg>\n";
  return std::move(out_);
}

}  // namespace audit::page
