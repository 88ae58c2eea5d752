/*
 * Builds a report page as one growing string of HTML. Each call on a page appends finished markup
 * to body at once, so the order of the calls is the order on the page. Plain text is escaped on
 * its way in, while a drawing and the page's mark go in as given. The only state beside the
 * strings is the count of sections, which tells whether one is still open. Assembly comes last:
 * text() wraps the body in the style sheet and the one-cell table whose head repeats in print.
 */
#include "files/html.h"

#include <ctime>

namespace audit {

namespace {

// The class names are shared with the code below, which writes facts, sum, data, n, break and page
// into the markup. A name changed on one side alone loses its rule without any error.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; margin: 0; color: #000; }
main { max-width: 18cm; margin: 0 auto; padding: 0 0.5cm; }
h1 { font-size: 16pt; margin: 0.2em 0 0.4em; }
h2 { font-size: 13pt; margin: 0.8em 0 0.4em; border-bottom: 1px solid #888; }
h3 { font-size: 11pt; margin: 0.8em 0 0.3em; }
table.data, table.facts { border-collapse: collapse; margin: 0.3em 0 0.8em; max-width: 100%; }
table.data th, table.data td { border: 1px solid #bbb; padding: 1px 5px; }
table.data th { background: #eee; text-align: center; overflow-wrap: normal; white-space: nowrap; }
table.data td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.facts { width: 100%; }
table.facts td { padding: 1px 8px 1px 0; vertical-align: top; }
table.facts td.sum { font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; white-space: nowrap; }
table.facts td:first-child { font-weight: bold; white-space: nowrap; }
td, th { overflow-wrap: anywhere; }
tr, li, figure { break-inside: avoid; page-break-inside: avoid; }
thead { display: table-header-group; }
figure { margin: 0.5em 0; }
figure svg { max-width: 100%; height: auto; display: block; }
figcaption { font-size: 9pt; color: #333; }
table.page { width: 100%; border-collapse: collapse; }
table.page > thead td { font-size: 8pt; color: #555; border-bottom: 1px solid #aaa; padding: 2px 0; }
section.break { break-before: page; page-break-before: always; }
@media screen { table.page > thead { display: none; } }
@page { size: A4; margin: 1.5cm 1.2cm; }
)";

}  // namespace

std::string utc_date() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  // The text takes 20 characters and its terminator for a four-digit year, so 32 bytes hold it.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &t);
  return text;
}

// Works in a single pass over the input, so the ampersand of an entity just written is not escaped
// again. An apostrophe passes through unchanged: an attribute filled from this must stand in
// double quotes.
std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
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
        out += c;
    }
  }
  return out;
}

void HtmlPage::facts(const std::vector<std::pair<std::string, std::string>>& rows) {
  body += "<table class=\"facts\">\n";
  // A checksum in a type that keeps its 64 digits on one line.
  const auto checksum = [](const std::string& v) {
    // Lower-case digits only; the same sum in capitals counts as ordinary text and may wrap.
    return v.size() == 64 && v.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  for (const auto& [name, value] : rows)
    body += "<tr><td>" + html_escape(name) + "</td><td" +
            (checksum(value) ? " class=\"sum\"" : "") + ">" + html_escape(value) + "</td></tr>\n";
  body += "</table>\n";
}

void HtmlPage::section(const std::string& heading) {
  // The count rises between the two tests. The first call sees 0 here and closes nothing, then 1
  // below and takes the plain tag; the second sees 1 and closes, then 2 and takes the page break.
  // The newest section stays open until the next call or text().
  if (sections_++ > 0) body += "</section>\n";
  body += std::string(sections_ > 1 ? "<section class=\"break\">" : "<section>") + "\n<h2>" +
          html_escape(heading) + "</h2>\n";
}

void HtmlPage::heading(const std::string& text) { body += "<h3>" + html_escape(text) + "</h3>\n"; }

void HtmlPage::paragraph(const std::string& text) { body += "<p>" + html_escape(text) + "</p>\n"; }

void HtmlPage::table(const std::vector<std::string>& head,
                     const std::vector<std::vector<std::string>>& rows, std::size_t numeric_from,
                     std::size_t numeric_to) {
  std::vector<std::size_t> numeric;
  // Columns count from 0 and the range is cut at the head's width: with the defaults 1 and 99, a
  // head of four columns gives 1, 2 and 3, and column 0 stays text.
  for (std::size_t k = numeric_from; k < numeric_to && k < head.size(); ++k) numeric.push_back(k);
  table(head, rows, numeric);
}

void HtmlPage::table(const std::vector<std::string>& head,
                     const std::vector<std::vector<std::string>>& rows,
                     const std::vector<std::size_t>& numeric) {
  const auto figure = [&](std::size_t k) {
    for (std::size_t n : numeric)
      if (n == k) return true;
    return false;
  };
  body += "<table class=\"data\"><thead><tr>";
  for (const std::string& h : head) body += "<th>" + html_escape(h) + "</th>";
  body += "</tr></thead>\n<tbody>\n";
  for (const auto& row : rows) {
    body += "<tr>";
    // The row's own length decides, so a short row is not padded to the head.
    for (std::size_t k = 0; k < row.size(); ++k)
      body += std::string(figure(k) ? "<td class=\"n\">" : "<td>") + html_escape(row[k]) +
              "</td>";
    body += "</tr>\n";
  }
  body += "</tbody></table>\n";
}

void HtmlPage::list(const std::vector<std::string>& items) {
  body += "<ul>\n";
  for (const std::string& i : items) body += "<li>" + html_escape(i) + "</li>\n";
  body += "</ul>\n";
}

void HtmlPage::figure(const std::string& svg, const std::string& caption) {
  std::string inline_svg = svg;
  // The drawing's own XML declaration has no place inside a page.
  if (inline_svg.compare(0, 5, "<?xml") == 0) inline_svg.erase(0, inline_svg.find("?>") + 2);
  body +=
      "<figure>" + inline_svg + "<figcaption>" + html_escape(caption) + "</figcaption></figure>\n";
}

std::string HtmlPage::text() const {
  // The last section's closing tag goes only into the returned string; body is unchanged, so parts
  // can still be added and the page built again.
  return mark + "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escape(title) + "</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n<table class=\"page\"><thead><tr><td>" + html_escape(title) +
         "</td></tr></thead>\n<tbody><tr><td>\n<main>\n" + body +
         (sections_ > 0 ? "</section>\n" : "") +
         "</main>\n</td></tr></tbody></table>\n</body>\n</html>\n";
}

}  // namespace audit
