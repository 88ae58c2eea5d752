// pframe-plot: draws a frame, its deformed shape and N, Q, M along every
// member, prints the support reactions, the equilibrium of the frame and how
// far single precision is from a double-precision solution.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "audit/analysis.h"
#include "audit/mechanics.h"
#include "plot/report.h"
#include "plot/svg.h"

namespace {

const char kUsage[] =
    "Usage: pframe-plot DATAFILE [-o OUT.svg]\n"
    "\n"
    "Analyses DATAFILE as pframe does (same reader, same single-precision\n"
    "arithmetic, no questions asked) and writes a diagram of the frame, its\n"
    "loads, its deformed shape and the axial force N, shear force Q and\n"
    "bending moment M along every member to OUT.svg (by default DATAFILE with\n"
    "the extension .svg). Prints the support reactions, the equilibrium of\n"
    "the whole frame and the precision of the single-precision results\n"
    "against a double-precision solution.\n"
    "\n"
    "  -o OUT.svg   where the diagram goes\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "\n"
    "Exit status: 0 done, 1 the data could not be analysed (pframe's report\n"
    "is printed) or the diagram could not be written, 2 a usage error.\n";

std::string default_output(const std::string& data) {
  const std::size_t slash = data.rfind('/');
  const std::size_t dot = data.rfind('.');
  const bool has_extension = dot != std::string::npos &&
                             (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? data.substr(0, dot) : data) + ".svg";
}

int usage_error(const char* message) {
  std::fprintf(stderr, "pframe-plot: %s\n%s", message, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--version") {
      std::puts("pframe-plot " PFRAME_VERSION);
      return 0;
    }
    if (word == "-o") {
      if (++k == argc) return usage_error("-o needs a file name");
      out = argv[k];
    } else if (!word.empty() && word[0] == '-' && word != "-") {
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

  std::fflush(stdout);
  const audit::Analysis analysis = audit::analyse(data, 1);
  if (analysis.status != 0) return 1;  // the report is on standard output

  try {
    const plot::Findings findings = plot::examine(analysis);
    std::fputs(plot::report_text(findings).c_str(), stdout);

    plot::Picture picture;
    const std::size_t slash = data.rfind('/');
    picture.title =
        "pframe-plot: " +
        (slash == std::string::npos ? data : data.substr(slash + 1));
    picture.frame = &analysis.frame;
    picture.displacement = &analysis.displacement;
    picture.printed = &analysis.printed;
    picture.warnings = findings.warnings;
    std::ofstream file(out, std::ios::binary);
    file << plot::render_svg(picture);
    file.close();
    if (!file) {
      std::fprintf(stderr, "pframe-plot: cannot write %s: %s\n", out.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::printf("\nDiagram written to %s\n", out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pframe-plot: %s\n", e.what());
    return 1;
  }
  return 0;
}
