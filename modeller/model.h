// A frame as an engineer describes it: materials and sections, joints and
// members by name (or a grid of them), supports and hinges in words, load
// cases with their titles, and the combinations and envelopes of
// pframe-combine. What model_file.cpp reads and build.cpp turns into pframe's
// data files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "rules/findings.h"

namespace modeller {

using audit::Finding;
using audit::Location;

struct Material {
  std::string name;
  Location where;
  double e = 0;       // modulus of elasticity
  double alpha = 0;   // expansion coefficient
  double weight = 0;  // weight per unit volume
};

struct Section {
  std::string name;
  Location where;
  int material = -1;  // into Model::materials
  double area = 0, inertia = 0;
  double depth = 0;  // 0: not known (given A and I without a depth)
};

struct Joint {
  std::string name;
  Location where;
  double x = 0, y = 0;
  // Held directions (x, y, rotation) and where the support says so.
  std::array<bool, 3> held{};
  Location support_at;
  bool hinge = false;  // every member end here is pinned to the others
  Location hinge_at;
};

struct Member {
  std::string name;
  Location where;
  int i = -1, j = -1;  // into Model::joints
  int section = -1;
  std::array<bool, 2> hinge{};  // at end i, end j
  std::vector<double> cuts;     // distances from end i, increasing
  std::vector<int> cut_joints;  // the joints there (MEMBER_1, MEMBER_2, ...)
  Location cut_at;
};

// Directions of a load's components.
enum class Axes {
  kGlobal,     // x and y of the frame
  kLocal,      // along the member (from end i) and across it (its local y)
  kProjected,  // global, per length of the member's horizontal projection
};

// One load of a case, as written. Positions are distances from the model
// member's end i.
struct Load {
  enum class Kind {
    kJoint,        // force x, force y, moment at a joint or a member's end
    kPoint,        // a force at a distance, two components
    kCouple,       // a couple at a distance
    kUniform,      // per length from `from` to `to`, two components
    kRising,       // across the member, rising from 0 at end i to q at `to`
    kTemperature,  // faces t1 (right of i->j) and t2, axis t0
    kImposed,      // six end displacements in the member's axes
    kSettlement,   // a held joint's displacement: x, y, rotation
    kSelfWeight,   // every member's own weight, times `factor`
  };
  Kind kind = Kind::kJoint;
  Location where;
  int joint = -1, member = -1;
  int end = 0;  // a joint load at a member's end: 0 end i, 1 end j
  Axes axes = Axes::kGlobal;
  double at = 0, from = 0, to = 0;  // to < 0: to the member's end j
  double x = 0, y = 0, m = 0;       // components (x along, y across if local)
  double t1 = 0, t2 = 0, t0 = 0;
  bool own_alpha = false, own_depth = false;
  double alpha = 0, depth = 0;  // a temperature's own, where given
  std::array<double, 6> imposed{};
  double factor = 1;
};

struct Case {
  std::string name;
  Location where;
  std::string title;
  bool pattern = false;
  std::vector<Load> loads;
};

// A combination or an envelope, as pframe-combine reads it; names already
// checked against the cases and combinations.
struct Term {
  std::string joiner;       // "+" or "-" before it, "" for the first
  std::string factor_text;  // as written, "" where none was
  double factor = 1;        // with the joiner's sign
  std::string case_name;
};
struct Combination {
  std::string name;
  Location where;
  std::vector<Term> terms;
};
struct Envelope {
  std::string name;
  Location where;
  std::vector<std::string> combinations;
};

struct Model {
  std::string units;  // as written, "" where none
  std::vector<Material> materials;
  std::vector<Section> sections;
  std::vector<Joint> joints;
  std::vector<Member> members;
  std::vector<Case> cases;
  std::vector<Combination> combinations;
  std::vector<Envelope> envelopes;
  // `numbering listed`: joints numbered in the order they are listed, not
  // for a small profile.
  bool listed_numbering = false;
};

struct ModelReading {
  Model model;
  std::vector<Finding> findings;  // sorted by place
  bool has_errors() const;
};

// Reads a model file's text. Never fails: every mistake is a finding at its
// line and column, and the model holds what could be read.
ModelReading read_model(std::string_view text);

// The name rule: a letter, then letters, digits and underscores.
bool valid_name(std::string_view name);

// A number's text as pframe reads a REAL (1.5-3 is 0.0015), holding a digit;
// the double it forms, before pframe rounds it to single.
bool read_number(std::string_view text, double& value);

}  // namespace modeller
