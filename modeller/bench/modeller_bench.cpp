// pframe-model on a model of the largest benchmark frame's size: the frame
// of FRAME99 described as an engineer describes it (a grid of five bays of
// 6 m and two storeys of 3.6 m, each column cut in three, each beam in six,
// the ground storey braced in every other bay, the roof beams pinned at
// their ends in the outer bays and at their left ends elsewhere), 99 joints
// and 99 members once its cuts and hinges are made, under one case of 999
// joint loads and 999 member loads. Prints the median time of reading,
// building and writing every text (the data file, the combination file and
// the map), and of each part.
//
//   pframe-model-bench [RUNS]
//
// Built with the project, never timed by the test suite: the figures are
// for a quiet machine, and this one is shared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modeller/build.h"
#include "modeller/model.h"
#include "modeller/write.h"

namespace {

std::string model_text() {
  std::string t =
      "units kN m\nmaterial steel E 2.1E8 alpha 1.2E-5 weight 78.5\n"
      "section col steel isection 0.3 0.3 0.019 0.011\n"
      "section beam steel isection 0.45 0.19 0.0146 0.0094\n"
      "section brace steel tube 0.15 0.008\n"
      "grid A 6 B 6 C 6 D 6 E 6 F levels 0 3.6 1 3.6 2 columns col beams beam\n"
      "support A0 C0 E0 fixed\nsupport B0 D0 F0 pinned\n"
      "member BR1 A0 B1 brace\nmember BR2 C0 D1 brace\nmember BR3 E0 F1 brace\n";
  const char axes[] = "ABCDEF";
  for (int a = 0; a < 6; ++a)
    for (int l = 0; l < 2; ++l)
      t += std::string("cut ") + axes[a] + std::to_string(l) + "_" + axes[a] +
           std::to_string(l + 1) + " 1.2 2.4\n";
  for (int l = 1; l <= 2; ++l)
    for (int a = 0; a < 5; ++a)
      t += std::string("cut ") + axes[a] + std::to_string(l) + "_" + axes[a + 1] +
           std::to_string(l) + " 1 2 3 4 5\n";
  for (int a = 0; a < 5; ++a)
    t += std::string("hinge ") + axes[a] + "2_" + axes[a + 1] + "2 " +
         (a == 0 || a == 4 ? "ends" : "i") + "\n";
  t += "case L the largest case pframe holds\n";
  // Joint loads on the free joints in turn; member loads on the members in
  // turn, one record each.
  const std::string joints[] = {"A1", "B1", "C1", "D1", "E1", "F1",
                                "A2", "B2", "C2", "D2", "E2", "F2"};
  for (int k = 0; k < 999; ++k)
    t += "force " + joints[k % 12] + " " + std::to_string(k % 7) + " -" +
         std::to_string(1 + k % 5) + " 0\n";
  std::vector<std::string> members;
  for (int a = 0; a < 6; ++a)
    for (int l = 0; l < 2; ++l)
      members.push_back(std::string(1, axes[a]) + std::to_string(l) + "_" + axes[a] +
                        std::to_string(l + 1));
  for (int l = 1; l <= 2; ++l)
    for (int a = 0; a < 5; ++a)
      members.push_back(std::string(1, axes[a]) + std::to_string(l) + "_" + axes[a + 1] +
                        std::to_string(l));
  for (int k = 0; k < 999; ++k) {
    const std::string& m = members[static_cast<std::size_t>(k) % members.size()];
    const std::string at = std::to_string(0.3 + 0.25 * (k % 11));
    t += k % 3 == 2 ? "couple " + m + " at " + at + " 1.5\n"
                    : "point " + m + " at " + at + " local 0 -" + std::to_string(1 + k % 4) + "\n";
  }
  t += "combination C = 1.35 L\n";
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::string text = model_text();
  std::vector<double> read_ms, build_ms, write_ms, whole_ms;
  std::size_t bytes = 0;
  modeller::Built last;
  for (int r = 0; r < runs; ++r) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const modeller::ModelReading reading = modeller::read_model(text);
    const auto t1 = clock::now();
    modeller::Built built = modeller::build(reading.model);
    const auto t2 = clock::now();
    const modeller::FileNames names = modeller::file_names(reading.model, "bench.frame");
    std::string data = modeller::data_file_text(reading.model, built, 0, "bench.frame");
    std::string combo = modeller::combination_text(reading.model, built, names, "bench.frame");
    std::string map = modeller::map_text(reading.model, built, names, "bench.frame");
    const auto t3 = clock::now();
    if (reading.has_errors() || !built.ok()) {
      std::fprintf(stderr, "pframe-model-bench: the model does not build\n");
      return 1;
    }
    bytes = data.size() + combo.size() + map.size();
    const auto ms = [](auto a, auto b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    read_ms.push_back(ms(t0, t1));
    build_ms.push_back(ms(t1, t2));
    write_ms.push_back(ms(t2, t3));
    whole_ms.push_back(ms(t0, t3));
    last = std::move(built);
  }
  std::printf(
      "model: %zu joints, %zu members, %zu joint loads, %zu member loads; %zu bytes written\n",
      last.joints.size(), last.members.size(), last.cases[0].joint_loads.size(),
      last.cases[0].member_loads.size(), bytes);
  std::printf("profile: %lld stored entries (%lld in the order listed)\n", last.profile,
              last.listed_profile);
  std::printf("median of %d runs: whole %.3f ms (read %.3f, build %.3f, write %.3f)\n", runs,
              median(whole_ms), median(read_ms), median(build_ms), median(write_ms));
  return 0;
}
