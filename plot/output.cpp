/*
 * Decides which existing files pframe-plot may overwrite and hands the writing itself to
 * audit::OutputFile. Two owners, one for drawings and one for JSON and HTML documents, pair a test
 * on a file's first bytes with the messages for a refusal. open() picks the owner from document_,
 * so document() has to be called before it, and write() needs the file_ that open() creates.
 */
#include "plot/output.h"

#include "plot/json.h"
#include "plot/report_html.h"
#include "plot/svg.h"

namespace plot {

namespace {

const audit::Owner& drawings() {
  static const audit::Owner owner{
      ".pframe-plot-",
      [](std::string_view head) {
        // substr stops at the end of a shorter text, so an empty or cut-off file compares unequal
        // instead of reading past its end.
        return head.substr(0, drawing_head().size()) == drawing_head();
      },
      "it exists and is not a drawing of pframe-plot; remove it or choose "
      "another name with -o",
      "it changed while the drawing was made and is no longer a drawing of "
      "pframe-plot; it is left as it is",
      "a file appeared there while the drawing was made; it is left as it is",
  };
  return owner;
}

// The JSON document and the HTML report, known by their first bytes.
const audit::Owner& documents() {
  static const audit::Owner owner{
      ".pframe-plot-",
      [](std::string_view head) {
        // Either mark will do, so a JSON document may replace an HTML report and the other way
        // round, but neither replaces a drawing that lacks both marks.
        for (std::string_view mark : {std::string_view(kJsonMark), kHtmlMark})
          if (head.substr(0, mark.size()) == mark) return true;
        return false;
      },
      "it exists and is not a document of pframe-plot; remove it or choose "
      "another name",
      "it changed while the document was made and is no longer one of "
      "pframe-plot; it is left as it is",
      "a file appeared there while the document was made; it is left as it is",
  };
  return owner;
}

}  // namespace

bool is_drawing(const std::string& text) { return drawings().made(text); }

Output::Verdict Output::open(const std::string& path,
                             const std::string& data_file,
                             std::string& message) {
  file_ = std::make_unique<audit::OutputFile>(
      document_ ? documents() : drawings(), path, std::vector<audit::Input>{{data_file, "the data file"}});
  return file_->open(message);
}

bool Output::write(const std::string& text, std::string& message) {
  // Has to be handed over before write(), which is where the move into place happens.
  if (pause_) file_->pause_before_move(pause_);
  return file_->write(text, message);
}

}  // namespace plot
