// pframe-plot's command line: the words read, the output settled before
// anything is printed, then the analysis, the checker's findings, the
// report and the drawing. A file that the analysis program refuses, or a
// frame that is a mechanism, gets the checker's findings and no drawing.
#include "plot/cli.h"

#include <sys/stat.h>

#include <exception>
#include <map>

#include "files/sha256.h"
#include "files/text.h"
#include "files/units.h"
#include "frame/analysis.h"
#include "frame/mechanics.h"
#include "plot/drawing.h"
#include "plot/json.h"
#include "plot/report_html.h"
#include "plot/output.h"
#include "plot/report.h"
#include "recio/streams.h"
#include "rules/check.h"

namespace plot {

namespace {

const char kUsage[] =
    "Usage: pframe-plot DATAFILE [-o OUT.svg] [--json FILE] [--html FILE] [--units \"FORCE LENGTH\"]\n"
    "                   [--map FILE]\n"
    "\n"
    "Analyses DATAFILE as pframe does (same reader, same single-precision\n"
    "arithmetic, no questions asked) and writes a diagram of the frame, its\n"
    "loads, its deformed shape and the axial force N, shear force Q and\n"
    "bending moment M along every member to OUT.svg (by default DATAFILE with\n"
    "the extension .svg). Prints the checker's warnings and notes for the\n"
    "file, the support reactions, the equilibrium of the whole frame and the\n"
    "precision of the single-precision results against a double-precision\n"
    "solution, and the elastic critical load factor alpha_cr with what it\n"
    "means (its buckling mode drawn in a panel of its own); the warnings are\n"
    "shown in red at the top of the diagram.\n"
    "\n"
    "  -o OUT.svg   where the diagram goes; - is the standard output (the\n"
    "               report then goes to the standard error)\n"
    "  --json FILE  the results as one JSON document (the schema of a\n"
    "               combination of pframe-combine, with the equilibrium, the\n"
    "               precision and the findings)\n"
    "  --html FILE  a calculation report: one self-contained HTML page with\n"
    "               the model in words, the findings, the results, the\n"
    "               reactions, the precision and the diagram\n"
    "  --units \"FORCE LENGTH\"  the units of the data file (\"kN m\"), stated in\n"
    "               every heading; nothing is converted\n"
    "  --map FILE   the model's names (pframe-model's BASE.map): the drawing\n"
    "               labels joints and members by them, the report names them\n"
    "               beside their numbers\n"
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
    "     (pframe's report and the checker's findings say why), or the map\n"
    "     is not one (its mistakes at their lines and columns), or the\n"
    "     diagram or the report could not be written (a file that appeared\n"
    "     at OUT.svg meanwhile is kept)\n"
    "  2  a usage error, or OUT.svg exists and is not an earlier drawing, or\n"
    "     the --json or --html FILE exists and is not an earlier document of\n"
    "     pframe-plot (nothing is printed or written)\n";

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
// the words' descriptor, or on the messages' one where the drawing takes
// standard output. Written as they come; the first write that fails is
// kept, for the status at the end.
struct Words {
  int fd;
  int err_fd;
  int error = 0;
  void put(const std::string& text) {
    const int e = recio::write_all(fd, text);
    if (error == 0) error = e;
  }
  // The end of the run: `status`, and the failure where the words were lost.
  Ending end(int status) const {
    return fd == err_fd ? Ending{status, 0, error} : Ending{status, error, 0};
  }
};

// A message of failure; a failed write of it is not told (there is nowhere
// to tell it).
void say(int fd, const std::string& text) { recio::write_all(fd, text); }

// A mistake of the map as the checker writes its findings.
std::string map_finding(const std::string& map, const audit::MapError& e) {
  return map + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) +
         ": error: " + e.message + " [map]\n";
}

Ending failed(int fd, int status, const std::string& message) {
  say(fd, "pframe-plot: " + message + "\n");
  return Ending{status, 0, 0};
}

// A file that the analysis program refuses, or a frame that is a mechanism:
// the checker says what is wrong and where, and nothing is drawn.
Ending not_drawn(const std::string& data, Words& words) {
  const audit::FileCheck check = audit::check_file(data);
  std::string lines;
  for (const audit::Finding& f : check.findings)
    lines += audit::finding_line(data, f);
  words.put(lines);
  return words.end(1);
}

// One line and where the help is, as every companion answers.
Ending usage_error(int fd, const std::string& message) {
  const std::string usage(kUsage);
  say(fd, "pframe-plot: " + message + "\n" + usage.substr(0, usage.find('\n') + 1) +
              "Try 'pframe-plot --help'.\n");
  return Ending{2, 0, 0};
}

// A JSON document or a report beside the drawing.
struct Document {
  std::string path;
  Output output;
};

}  // namespace

std::string help_text() { return kUsage; }

Ending run(const std::vector<std::string>& args, int out_fd, int err_fd) {
  std::string data, out, map;
  Document json, html;
  audit::Units units;
  bool units_given = false;
  Words words{out_fd, err_fd};
  bool options = true;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& word = args[k];
    if (options && word == "--") {
      options = false;
    } else if (options && (word == "--help" || word == "-h")) {
      words.put(kUsage);
      return words.end(0);
    } else if (options && word == "--version") {
      words.put("pframe-plot " PFRAME_VERSION "\n");
      return words.end(0);
    } else if (options && word == "-o") {
      if (++k == args.size()) return usage_error(err_fd, "-o needs a file name");
      out = args[k];
    } else if (options && word == "--map") {
      if (++k == args.size() || args[k].empty()) return usage_error(err_fd, "--map needs a file name");
      if (!map.empty()) return usage_error(err_fd, "--map given twice");
      map = args[k];
    } else if (options && (word == "--json" || word == "--html")) {
      Document& d = word == "--json" ? json : html;
      if (!d.path.empty()) return usage_error(err_fd, word + " given twice");
      if (++k == args.size() || args[k].empty())
        return usage_error(err_fd, word + " needs a file name");
      d.path = args[k];
    } else if (options && word == "--units") {
      if (units_given) return usage_error(err_fd, "--units given twice");
      std::string why;
      if (++k == args.size() || !audit::parse_units(args[k], units, why))
        return usage_error(err_fd, "--units: " + (why.empty() ? "needs \"FORCE LENGTH\"" : why));
      units_given = true;
    } else if (options && !word.empty() && word[0] == '-' && word != "-") {
      return usage_error(err_fd, "unknown option " + word);
    } else if (data.empty()) {
      data = word;
    } else {
      return usage_error(err_fd, "more than one data file");
    }
  }
  if (data.find_first_not_of(' ') == std::string::npos)
    return usage_error(err_fd, "no data file");
  if (out.empty()) out = default_output(data);

  // A device or a pipe as the data file is not drawn: the analysis and the
  // checks read a file more than once, and a pipe can be read only once.
  // The checker's finding gives pframe's own answer on it, with its code;
  // nothing is written, not even beside the output.
  struct stat named {};
  if (::stat(data.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
      !S_ISDIR(named.st_mode)) {
    if (out == "-") words.fd = err_fd;
    return not_drawn(data, words);
  }

  // The names read before anything is printed or written: a map that is
  // not one stops the run as a data file that is not one does.
  audit::NameMap names;
  std::string map_errors;
  if (!map.empty()) {
    std::string bytes, why;
    bool ask_pframe = false;
    if (!audit::read_plain_file(map, bytes, why, ask_pframe))
      return failed(err_fd, 1, "cannot open the map " + audit::quoted(map) + ": " + why);
    std::vector<audit::MapError> errors;
    names = audit::NameMap::read(bytes, errors);
    for (const audit::MapError& e : errors) map_errors += map_finding(map, e);
    if (!map_errors.empty()) {
      say(err_fd, map_errors);
      return Ending{1, 0, 0};
    }
  }

  // Settled before anything is printed: a refused or unwritable output
  // stops the run with nothing done.
  Output output;
  std::string message;
  switch (output.open(out, data, message)) {
    case Output::Verdict::kReady:
      break;
    case Output::Verdict::kRefused:
      return failed(err_fd, 2, message);
    case Output::Verdict::kFailed:
      return failed(err_fd, 1, message);
  }
  int on_standard_output = output.to_standard_output() ? 1 : 0;
  for (Document* d : {&json, &html}) {
    if (d->path.empty()) continue;
    if (d->path == out || (!json.path.empty() && d == &html && html.path == json.path))
      return usage_error(err_fd, d->path + " is named for two outputs");
    d->output.document();
    switch (d->output.open(d->path, data, message)) {
      case Output::Verdict::kReady:
        break;
      case Output::Verdict::kRefused:
        return failed(err_fd, 2, message);
      case Output::Verdict::kFailed:
        return failed(err_fd, 1, message);
    }
    on_standard_output += d->output.to_standard_output() ? 1 : 0;
  }
  if (on_standard_output > 1)
    return usage_error(err_fd, "only one output can go to the standard output");
  // An output alone on standard output; the words go beside it.
  if (on_standard_output > 0) words.fd = err_fd;

  const audit::Analysis analysis = audit::analyse(data, words.fd);
  // pframe's report is printed; the checker's findings follow it.
  if (analysis.status != 0) return not_drawn(data, words);

  // A number the frame does not have: a map of another frame.
  const auto beyond = [&](const std::map<int, audit::NameMap::Named>& named, std::size_t count,
                          const char* what) {
    for (const auto& [n, at] : named)
      if (static_cast<std::size_t>(n) > count)
        map_errors += map_finding(map, {at.line, at.column,
                                        std::string(what) + " " + std::to_string(n) + " (" +
                                            at.name + ") is not in the frame, which has " +
                                            std::to_string(count) + " " + what + "s"});
  };
  beyond(names.joints(), analysis.frame.joints.size(), "joint");
  beyond(names.members(), analysis.frame.members.size(), "member");
  if (!map_errors.empty()) {
    say(err_fd, map_errors);
    return Ending{1, 0, 0};
  }

  try {
    const Findings findings = examine(analysis);
    if (!findings.errors.empty()) return not_drawn(data, words);
    // The checker's doubts about the file come first, then the report.
    const audit::FileCheck check = audit::check_file(data);
    // The drawing and the checker's words are of one file, as it stood.
    if (analysis.changed || check.analysis.changed ||
        !(check.analysis.read == analysis.read))
      return failed(err_fd, 1, data + ": " + audit::kChangedWhileRead);
    words.put(checker_text(data, check.findings));
    words.put(report_text(findings, units, names));

    const audit::NameMap* named = names.empty() ? nullptr : &names;
    const std::string drawing =
        drawing_of(data, analysis, findings, check.findings, units, named);
    if (!output.write(drawing, message)) return failed(err_fd, 1, message);
    if (!json.path.empty() &&
        !json.output.write(report_json(data, analysis, findings, check.findings, units, names),
                           message))
      return failed(err_fd, 1, message);
    if (!html.path.empty()) {
      // The file is read once more for its fingerprint: it is the file the
      // results are of only while it still stands as the analysis found it.
      const std::string sha256 = audit::sha256_of_file(data);
      if (!(audit::identity_of(data) == analysis.read))
        return failed(err_fd, 1, data + ": " + audit::kChangedWhileRead);
      if (!html.output.write(report_html(data, sha256, analysis, findings,
                                         check.findings, units, drawing),
                             message))
        return failed(err_fd, 1, message);
    }
    if (!output.to_standard_output())
      words.put("\nDiagram written to " + out + "\n");
    for (const Document* d : {&json, &html})
      if (!d->path.empty() && !d->output.to_standard_output())
        words.put((d == &json ? "Results written to " : "Report written to ") + d->path + "\n");
  } catch (const std::bad_alloc&) {
    return failed(err_fd, 1,
                  "out of memory: the data file is too large for the memory "
                  "this process may use");
  } catch (const std::exception& e) {
    return failed(err_fd, 1, e.what());
  }
  return words.end(0);
}

}  // namespace plot
