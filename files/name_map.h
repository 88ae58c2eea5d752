// The map from a model's names to pframe's numbers that pframe-model
// writes beside the data files (BASE.map), as the companions read it to
// label joints and members by name. One statement a line, # starts a
// comment:
//   joint NAME N [N...]    the joint, then the joints of its hinged member ends
//   member NAME N [N...]   the member's pieces from its end i
//   case NAME FILE         a load case and its data file
//   units WORDS            the units of every value
//   profile N listed N     the stored entries of the stiffness, as written
//                          and in the order the model lists its joints
// The reader knows nothing of frames: a number that the frame does not
// have is for the caller to find, at the place the map keeps for it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

// A mistake of the map, at its line (1-based) and the 1-based byte of its
// first character on it.
struct MapError {
  int line = 0;
  int column = 0;
  std::string message;
};

class NameMap {
 public:
  // A name given to a number, with where the number stands in the map.
  struct Named {
    std::string name;
    int line = 0;
    int column = 0;
    bool first = true;  // the line's first number: the joint itself, not a hinge's
  };

  // Reads the text of a map; every mistake is an error in `errors` (in the
  // order of the text) and the map holds what could be read.
  static NameMap read(std::string_view text, std::vector<MapError>& errors);

  bool empty() const { return joints_.empty() && members_.empty(); }

  // The name of joint or member n; empty where the map names none. A hinge's
  // joint is named by the joint it stands at, a cut member's pieces by
  // the member.
  std::string joint(int n) const { return find(joints_, n); }
  std::string member(int n) const { return find(members_, n); }
  // The name a drawing labels joint n by: a hinge's joint, drawn where its
  // place's name stands already, keeps its number (empty here).
  std::string joint_label(int n) const {
    const auto at = joints_.find(n);
    return at == joints_.end() || !at->second.first ? std::string() : at->second.name;
  }

  // Every number named, for a check against the frame.
  const std::map<int, Named>& joints() const { return joints_; }
  const std::map<int, Named>& members() const { return members_; }
  const std::string& units() const { return units_; }
  // The cases in the order of the map: name, file.
  const std::vector<std::pair<std::string, std::string>>& cases() const { return cases_; }

 private:
  static std::string find(const std::map<int, Named>& in, int n) {
    const auto at = in.find(n);
    return at == in.end() ? std::string() : at->second.name;
  }
  std::map<int, Named> joints_, members_;
  std::string units_;
  std::vector<std::pair<std::string, std::string>> cases_;
};

// "7" or, where the map names it, "7 (B1)": a number in a line of text.
inline std::string with_name(int number, const std::string& name) {
  return name.empty() ? std::to_string(number) : std::to_string(number) + " (" + name + ")";
}

}  // namespace audit
