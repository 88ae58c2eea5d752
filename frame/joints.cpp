// The joints as the drawing reads them: places, the groups of member ends
// that turn together there, and the marks they make.
#include "frame/joints.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

namespace audit {

using audit::Frame;
using audit::Member;

namespace {

bool clamped(const std::array<int, 3>& e) { return e[0] == 0 && e[1] == 0 && e[2] == 0; }

}  // namespace

// Joints that stand at one place and share their translations are one
// joint of the structure.
std::vector<int> joint_places(const Frame& frame, const std::vector<std::array<int, 3>>& eq,
                              double size) {
  const int n = static_cast<int>(frame.joints.size());
  std::vector<int> root(n + 1);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int j) {
    while (root[j] != j) j = root[j] = root[root[j]];
    return j;
  };
  const double close = 1e-6 * size;
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) {
      const auto& ja = frame.joint(a);
      const auto& jb = frame.joint(b);
      if (std::fabs(ja.x - jb.x) > close || std::fabs(ja.y - jb.y) > close) continue;
      if (eq.at(a - 1)[0] != eq.at(b - 1)[0] || eq.at(a - 1)[1] != eq.at(b - 1)[1])
        continue;
      const int ra = find(a), rb = find(b);
      root[std::max(ra, rb)] = std::min(ra, rb);
    }
  std::vector<int> out(n + 1);
  for (int j = 1; j <= n; ++j) out[j] = find(j);
  return out;
}

JointMarks read_joints(const Frame& frame, const std::vector<std::array<int, 3>>& eq,
                       double size) {
  const std::vector<int> place = joint_places(frame, eq, size);
  const int n = static_cast<int>(frame.joints.size());

  // The member ends at each place, grouped by what they turn with: a
  // rotation unknown (0 where held), or nothing but themselves (a bar).
  struct End {
    int joint, member;
  };
  struct Group {
    std::vector<End> ends;
    int count = 0;  // the ends, and a clamp's ground
  };
  std::map<int, std::map<std::pair<int, int>, Group>> groups;  // place: key: group
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Member& mem = frame.member(m);
    for (const int j : {mem.i, mem.j}) {
      if (j < 1 || j > n) continue;
      const std::pair<int, int> key =
          mem.ei != 0 ? std::pair(0, eq.at(j - 1)[2]) : std::pair(1, m);
      Group& g = groups[place[j]][key];
      g.ends.push_back({j, m});
      ++g.count;
    }
  }
  // A clamp holds the ends whose rotation is held as one more member would.
  for (int j = 1; j <= n; ++j)
    if (clamped(eq.at(j - 1))) {
      auto& here = groups[place[j]];
      const auto held = here.find({0, 0});
      if (held != here.end() && held->second.count == static_cast<int>(held->second.ends.size()))
        ++held->second.count;
    }

  JointMarks out;
  for (const auto& [at, by_key] : groups) {
    int several = 0;
    const Group* rigid = nullptr;
    for (const auto& [key, g] : by_key)
      if (g.count >= 2) ++several, rigid = &g;
    if (by_key.size() <= 1) {
      if (several == 1) out.rigid.push_back(at);
      continue;
    }
    if (several != 1) {
      out.hinges.push_back({at, 0});
      continue;
    }
    out.rigid.push_back(at);
    for (const auto& [key, g] : by_key)
      if (&g != rigid)
        for (const End& e : g.ends) out.hinges.push_back({e.joint, e.member});
  }
  return out;
}

}  // namespace audit
