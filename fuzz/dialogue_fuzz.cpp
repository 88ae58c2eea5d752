// The console dialogue on arbitrary typed lines and command-line words: the
// names, the devices, the blank-name procedure and its prompts, and whatever
// data a console data file brings.
//
// Input: the command-line words (separated by blanks) up to the first NUL
// byte, then what is typed; without a NUL byte there are no words. The
// working directory holds a cantilever (D.DAT), the portal (P.DAT) and an
// empty file (E.DAT). An input holding "/" is skipped: a name with a path
// could reach files outside the working directory.
//
// Checks: status 0 with no report or status 1 with exactly one. The end of
// what is typed must end every run: the blank-name procedure and the console
// reads never wait for more. A second run on the same input gives the same
// bytes on every stream and in every file.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/phases.h"
#include "fuzz/fuzz_support.h"

namespace {

// A file of the source tree, read once.
std::string source_file(const char* relative) {
  const std::string path = std::string(PFRAME_SOURCE_DIR) + "/" + relative;
  std::string content;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      content.append(buffer, n);
    std::fclose(f);
  }
  if (content.empty()) fuzz::finding("a data file of the source tree is missing");
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find('/') != std::string_view::npos) return 0;
  const std::size_t split = input.find('\0');
  const std::string_view line = split == std::string_view::npos ? "" : input.substr(0, split);
  const std::string_view typed = split == std::string_view::npos ? input : input.substr(split + 1);
  std::vector<std::string> words;
  for (std::size_t p = 0; p < line.size();) {
    const std::size_t end = std::min(line.find(' ', p), line.size());
    if (end > p) words.emplace_back(line.substr(p, end - p));
    p = end + 1;
  }

  static const std::string cantilever = source_file("tests/golden/cantilever/before/CANT.DAT");
  static const std::string portal = source_file("tests/golden/portal/before/PORTAL.DAT");
  static const int keyboard = fuzz::memory_file("typed");
  static const int console = fuzz::memory_file("console");
  static const int errors = fuzz::memory_file("errors");
  static const int reports = fuzz::memory_file("reports");

  std::string first;
  for (int pass = 0; pass < 2; ++pass) {
    fuzz::empty_work_directory();
    fuzz::put_file("D.DAT", cantilever);
    fuzz::put_file("P.DAT", portal);
    fuzz::put_file("E.DAT", "");
    fuzz::refill(keyboard, typed);
    recio::Environment environment =
        fuzz::environment_on(keyboard, console, errors, reports);
    environment.words = words;
    const int status = pframe::pframe_main(environment);
    const std::string report_text = fuzz::contents(reports);
    fuzz::check_ending(status, report_text);

    std::string all = std::to_string(status) + '\0' + fuzz::contents(console) + '\0' +
                      fuzz::contents(errors) + '\0' + report_text;
    for (const auto& [name, content] : fuzz::snapshot()) all += '\0' + name + '\0' + content;
    if (pass == 0) first = all;
    else fuzz::check(all == first, "a second run on the same input differs");
  }
  return 0;
}
