// A model turned into pframe's frame: the joints that hinges and cuts need
// (and the restraint codes that tie a hinge's joints together), the joints
// numbered for a small stiffness profile, the members in the model's order
// (a cut member's pieces from its end i), and each case's loads as pframe's
// records. Every value is the REAL pframe will store.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "modeller/model.h"

namespace modeller {

struct DataJoint {
  float x = 0, y = 0;
  std::array<int, 3> code{};  // 0 held, 1 free, c tied to joint c
};

struct DataMember {
  int i = 0, j = 0;  // 1-based joint numbers
  float ea = 0, ei = 0;
};

struct DataJointLoad {
  int joint = 0;
  float fx = 0, fy = 0, m = 0;
};

struct DataMemberLoad {
  int member = 0;
  int type = 1;  // a row of pframe's load kinds
  float a = 0, q = 0;
  std::array<float, 6> extra{};  // the kind's extra group, as many as it has
};

struct CaseData {
  std::vector<DataJointLoad> joint_loads;
  std::vector<DataMemberLoad> member_loads;  // by member, in the model's order
  int fixed_end_rows() const;
};

// Where each name went: a model joint's pframe joints (the joint, then
// those its hinged member ends have), a model member's pieces from end i,
// the joints the cuts make among the joints (MEMBER_1, MEMBER_2, ...).
struct NameMap {
  struct Entry {
    std::string name;
    std::vector<int> numbers;
  };
  std::vector<Entry> joints;  // as the model lists them, the cuts. joints among them
  std::vector<Entry> members;
};

struct Built {
  std::vector<DataJoint> joints;
  std::vector<DataMember> members;
  std::vector<CaseData> cases;  // as the model lists them
  NameMap names;
  // Stored entries of the stiffness (pframe's skyline) as numbered, and as
  // the model lists its joints.
  long long profile = 0, listed_profile = 0;
  std::vector<Finding> findings;  // what cannot be built, at its statement
  bool ok() const;
};

// The model must have read without errors.
Built build(const Model& model);

// Stored entries of pframe's skyline for these joints and members: the sum
// of the column heights over the equations the restraint codes give.
long long skyline_entries(const std::vector<DataJoint>& joints,
                          const std::vector<DataMember>& members);

}  // namespace modeller
