// pframe-plot: draws a frame, its deformed shape and N, Q, M along every
// member, prints the support reactions, the equilibrium of the frame and how
// far single precision is from a double-precision solution.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "frame/analysis.h"
#include "rules/check.h"
#include "frame/mechanics.h"
#include "plot/drawing.h"
#include "plot/output.h"
#include "plot/report.h"
#include "recio/streams.h"

namespace {

const char kUsage[] =
    "Usage: pframe-plot DATAFILE [-o OUT.svg]\n"
    "\n"
    "Analyses DATAFILE as pframe does (same reader, same single-precision\n"
    "arithmetic, no questions asked) and writes a diagram of the frame, its\n"
    "loads, its deformed shape and the axial force N, shear force Q and\n"
    "bending moment M along every member to OUT.svg (by default DATAFILE with\n"
    "the extension .svg). Prints the checker's warnings and notes for the\n"
    "file, the support reactions, the equilibrium of the whole frame and the\n"
    "precision of the single-precision results against a double-precision\n"
    "solution; the warnings are shown in red at the top of the diagram.\n"
    "\n"
    "  -o OUT.svg   where the diagram goes; - is the standard output (the\n"
    "               report then goes to the standard error)\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "  --           the end of the options: the next word is DATAFILE\n"
    "\n"
    "An existing OUT.svg is replaced only when it is an earlier drawing of\n"
    "pframe-plot; any other file is left as it is, one that appears there\n"
    "while the diagram is made too. A device or a pipe is written directly.\n"
    "\n"
    "Exit status:\n"
    "  0  the diagram is written\n"
    "  1  the data could not be analysed, or the frame is a mechanism\n"
    "     (pframe's report and the checker's findings say why), or the\n"
    "     diagram or the report could not be written (a file that appeared\n"
    "     at OUT.svg meanwhile is kept)\n"
    "  2  a usage error, or OUT.svg exists and is not an earlier drawing\n"
    "     (nothing is printed or written)\n";

// The data file's name with its extension replaced: the dot of an extension
// stands after the first character of the file's own name (.frame has none).
std::string default_output(const std::string& data) {
  const std::size_t slash = data.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = data.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > start;
  return (has_extension ? data.substr(0, dot) : data) + ".svg";
}

// The printed words of the run (the report, the findings, the usage), on
// standard output, or on standard error where the drawing takes standard
// output. Written as they come; the first write that fails is kept, for
// the status at the end.
struct Words {
  int fd = STDOUT_FILENO;
  int error = 0;
  void put(const std::string& text) {
    const int e = recio::write_all(fd, text);
    if (error == 0) error = e;
  }
  // The exit status: `status`, or a failure where the words were lost.
  int end(int status) const {
    return fd == STDOUT_FILENO
               ? recio::finish_streams("pframe-plot", status, error, 0)
               : recio::finish_streams("pframe-plot", status, 0, error);
  }
};

// A file that the analysis program refuses, or a frame that is a mechanism:
// the checker says what is wrong and where, and nothing is drawn.
int not_drawn(const std::string& data, Words& words) {
  const audit::FileCheck check = audit::check_file(data);
  std::string lines;
  for (const audit::Finding& f : check.findings)
    lines += audit::finding_line(data, f);
  words.put(lines);
  return words.end(1);
}

int usage_error(const char* message) {
  std::fprintf(stderr, "pframe-plot: %s\n%s", message, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  recio::take_standard_streams();
  std::string data, out;
  Words words;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (options && word == "--") {
      options = false;
    } else if (options && (word == "--help" || word == "-h")) {
      words.put(kUsage);
      return words.end(0);
    } else if (options && word == "--version") {
      words.put("pframe-plot " PFRAME_VERSION "\n");
      return words.end(0);
    } else if (options && word == "-o") {
      if (++k == argc) return usage_error("-o needs a file name");
      out = argv[k];
    } else if (options && !word.empty() && word[0] == '-' && word != "-") {
      return usage_error(("unknown option " + word).c_str());
    } else if (data.empty()) {
      data = word;
    } else {
      return usage_error("more than one data file");
    }
  }
  if (data.find_first_not_of(' ') == std::string::npos)
    return usage_error("no data file");
  if (out.empty()) out = default_output(data);

  // A device or a pipe as the data file is not drawn: the analysis and the
  // checks read a file more than once, and a pipe can be read only once.
  // The checker's finding gives pframe's own answer on it, with its code;
  // nothing is written, not even beside the output.
  struct stat named {};
  if (::stat(data.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
      !S_ISDIR(named.st_mode)) {
    if (out == "-") words.fd = STDERR_FILENO;
    return not_drawn(data, words);
  }

  // Settled before anything is printed: a refused or unwritable output
  // stops the run with nothing done.
  plot::Output output;
  std::string message;
  switch (output.open(out, data, message)) {
    case plot::Output::Verdict::kReady:
      break;
    case plot::Output::Verdict::kRefused:
      std::fprintf(stderr, "pframe-plot: %s\n", message.c_str());
      return 2;
    case plot::Output::Verdict::kFailed:
      std::fprintf(stderr, "pframe-plot: %s\n", message.c_str());
      return 1;
  }
  // The drawing alone on standard output; the words go beside it.
  if (output.to_standard_output()) words.fd = STDERR_FILENO;

  const audit::Analysis analysis = audit::analyse(data, words.fd);
  // pframe's report is printed; the checker's findings follow it.
  if (analysis.status != 0) return not_drawn(data, words);

  try {
    const plot::Findings findings = plot::examine(analysis);
    if (!findings.errors.empty()) return not_drawn(data, words);
    // The checker's doubts about the file come first, then the report.
    const audit::FileCheck check = audit::check_file(data);
    words.put(plot::checker_text(data, check.findings));
    words.put(plot::report_text(findings));

    if (!output.write(plot::drawing_of(data, analysis, findings, check.findings),
                      message)) {
      std::fprintf(stderr, "pframe-plot: %s\n", message.c_str());
      return 1;
    }
    if (!output.to_standard_output())
      words.put("\nDiagram written to " + out + "\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pframe-plot: %s\n", e.what());
    return 1;
  }
  return words.end(0);
}
