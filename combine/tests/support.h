// What pframe-combine's tests share: files read and written whole, a
// command line run by the shell in a folder of its own, the portal's data
// files of examples/, and the findings as the program prints them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace combine_test {

namespace fs = std::filesystem;

inline const fs::path kRoot = PFRAME_SOURCE;
inline const fs::path kExamples = kRoot / "examples";

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct Shell {
  int status = -1;
  std::string out, err;
};

// `line` run by the shell in `dir`, its streams caught in files beside it.
inline Shell shell(const fs::path& dir, const std::string& line) {
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  const std::string command = "cd '" + dir.string() + "' && " + line + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  Shell s;
  s.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  s.out = slurp(out);
  s.err = slurp(err);
  return s;
}

inline const std::string kCombine = std::string("'") + COMBINE_BINARY + "'";
inline const std::string kPframe = std::string("'") + PFRAME_BINARY + "'";

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/combine_test_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    top = name;
    dir = top / "work";
    fs::create_directory(dir);
  }
  void TearDown() override { fs::remove_all(top); }
  void examples() {
    for (const char* f : {"dead.dat", "imposed.dat", "wind.dat", "warming.dat"})
      fs::copy_file(kExamples / f, dir / f);
  }
  fs::path top, dir;
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]".
struct Printed {
  std::string file;
  int line = 0, column = 0;
  std::string severity, message, code;
};

inline std::vector<Printed> printed_findings(const std::string& err) {
  std::vector<Printed> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    // The severity after the place, the code in brackets at the end.
    std::size_t sev = std::string::npos;
    std::string severity;
    for (const char* s : {": error: ", ": warning: ", ": note: "}) {
      const std::size_t at = line.find(s);
      if (at != std::string::npos && at < sev) sev = at, severity = s;
    }
    const std::size_t open = line.rfind(" [");
    if (sev == std::string::npos || open == std::string::npos || line.back() != ']' ||
        open < sev)
      continue;
    Printed p;
    p.severity = severity.substr(2, severity.size() - 4);
    p.message = line.substr(sev + severity.size(), open - sev - severity.size());
    p.code = line.substr(open + 2, line.size() - open - 3);
    // FILE, FILE:LINE or FILE:LINE:COLUMN.
    std::vector<std::string> parts;
    std::istringstream place(line.substr(0, sev));
    for (std::string part; std::getline(place, part, ':');) parts.push_back(part);
    if (parts.empty()) continue;
    p.file = parts[0];
    if (parts.size() > 1) p.line = std::stoi(parts[1]);
    if (parts.size() > 2) p.column = std::stoi(parts[2]);
    out.push_back(p);
  }
  return out;
}

}  // namespace combine_test
