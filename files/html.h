// A report as one self-contained HTML page: no network, no script needed to
// read it, printed to PDF by a browser. The page's parts: a title block,
// sections (each starts a printed page), tables whose rows never split
// across pages, and a running header with the page number on every printed
// page.
//
// Print: Chromium lays out no @page margin boxes, so the running header is
// the head of one table that wraps the whole page: a browser repeats a
// table's thead at the top of every printed page. The page number is a CSS
// counter in that head, which Chromium does not advance per page; so the
// head names the document, and the page number is printed by the browser's
// own header and footer (--print-to-pdf without --no-pdf-header-footer, or
// "Headers and footers" in the print dialog), which carries "n / N".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace audit {

std::string html_escape(std::string_view text);

// The time of the run as a title block gives it: "2027-01-04 02:15 UTC".
std::string utc_date();

struct HtmlPage {
  std::string title;  // the document's name, in the running header too
  std::string mark;   // the first bytes, by which its program knows it
  std::string body;

  // A title block: name-value rows.
  void facts(const std::vector<std::pair<std::string, std::string>>& rows);
  // A section: its heading starts a new printed page (the first does not).
  void section(const std::string& heading);
  void heading(const std::string& text);  // within a section
  void paragraph(const std::string& text);
  void raw(const std::string& html) { body += html; }
  // A table whose columns from `numeric_from` to before `numeric_to` are
  // figures, aligned right; the others text. `head` repeats on each
  // printed page where the table runs over.
  void table(const std::vector<std::string>& head,
             const std::vector<std::vector<std::string>>& rows, std::size_t numeric_from = 1,
             std::size_t numeric_to = 99);
  // The same, the figures' columns named one by one.
  void table(const std::vector<std::string>& head,
             const std::vector<std::vector<std::string>>& rows,
             const std::vector<std::size_t>& numeric);
  void list(const std::vector<std::string>& items);
  // An SVG drawing inline, scaled to the page width.
  void figure(const std::string& svg, const std::string& caption);

  std::string text() const;

 private:
  int sections_ = 0;
};

}  // namespace audit
