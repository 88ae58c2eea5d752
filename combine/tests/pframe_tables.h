// pframe's own tables, as its result file and pframe-combine's report print
// them, and the portal of examples/ under four combinations: what the tests
// of the combinations and of their data files hold pframe-combine against.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "combine/tests/support.h"

namespace combine_test {

struct Tables {
  std::vector<std::vector<std::string>> displacement, forces;
};

// The rows under the first displacement and end-force headings at or after
// `from` in `text`.
inline Tables tables_in(const std::string& text, std::size_t from = 0) {
  Tables t;
  std::istringstream in(text.substr(from));
  std::string line;
  std::vector<std::vector<std::string>>* into = nullptr;
  bool both = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() == 4 && w[0] == "I" && w[1] == "NX") {
      if (!t.displacement.empty()) break;
      into = &t.displacement;
      continue;
    }
    if (w.size() == 7 && w[0] == "I" && w[1] == "NI") {
      into = &t.forces;
      both = true;
      continue;
    }
    if (into == nullptr) continue;
    if (w.empty()) continue;
    const std::size_t n = into == &t.displacement ? 4 : 7;
    if (w.size() != n || w[0].find_first_not_of("0123456789") != std::string::npos) {
      if (both) break;
      into = nullptr;
      continue;
    }
    into->push_back(w);
  }
  return t;
}

// One unit of the last digit a printed value shows: .dddd E+ee, or three
// decimals.
inline double last_unit(const std::string& printed) {
  const std::size_t e = printed.find('E');
  if (e == std::string::npos) return 1e-3;
  return std::pow(10.0, std::stoi(printed.substr(e + 1)) - 4);
}

// pframe's own result file of `data` in `dir`, by its dialogue.
inline std::string pframe_result(const fs::path& dir, const std::string& data) {
  const Shell s = shell(dir, "printf '" + data + "\\r\\nRESULT.OUT\\r\\n' | " + kPframe);
  EXPECT_EQ(s.status, 0) << data << s.out;
  std::string text = slurp(dir / "RESULT.OUT");
  fs::remove(dir / "RESULT.OUT");
  return text;
}

struct Factored {
  double factor;
  std::string file;
};

// The portal of examples/ under G, Q, W and T, Q not patterned here: four
// combinations, the sum of factors from 2.5 to 3.9.
inline const char* kPortalPlan =
    "case G dead.dat\ncase Q imposed.dat\ncase W wind.dat\ncase T warming.dat\n"
    "combination ULS1 = 1.35 G + 1.5 Q\n"
    "combination ULS2 = 1.35 G + 1.5 W + 1.05 Q\n"
    "combination ULS3 = G - 1.5 W\n"
    "combination SLS = G + Q + 0.6 T\n";

inline const std::map<std::string, std::vector<Factored>> kPortalTerms = {
    {"ULS1", {{1.35, "dead.dat"}, {1.5, "imposed.dat"}}},
    {"ULS2", {{1.35, "dead.dat"}, {1.5, "wind.dat"}, {1.05, "imposed.dat"}}},
    {"ULS3", {{1, "dead.dat"}, {-1.5, "wind.dat"}}},
    {"SLS", {{1, "dead.dat"}, {1, "imposed.dat"}, {0.6, "warming.dat"}}},
};

}  // namespace combine_test
