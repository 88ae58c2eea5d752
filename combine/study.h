// The cases of a combination file, loaded: each data file checked with the
// checker's rules and solved by pframe's own run, the frames compared
// (frames.h), each patterned case cut into its units (units.h) and every
// unit solved by pframe's own run of a private data file of its own
// (private_file.h). Each result also has its
// double-precision counterpart, so that a combination knows how many digits
// it can trust.
#pragma once

#include <string>
#include <vector>

#include "frame/frame_model.h"
#include "frame/measures.h"
#include "frame/mechanics.h"
#include "combine/plan.h"
#include "combine/sections.h"

namespace combine {

// A finding of some file: the combination file or a case's data file.
struct FileFinding {
  std::string path;
  Finding finding;
};

// What one pframe run gave, and what double precision gives for it.
struct Response {
  audit::Frame frame;  // the shared joints and members, this run's loads
  std::vector<std::array<double, 3>> displacement;  // as pframe printed them
  std::vector<audit::Six> printed;
  std::vector<audit::Reaction> reactions;  // from the printed end forces
  // |printed - exact| of each displacement and end force.
  std::vector<std::array<double, 3>> displacement_error;
  std::vector<audit::Six> printed_error;
  audit::Solution exact;
  // N, Q, M along each member (by member, 0-based).
  std::vector<MemberForces> members;
};

// One unit of a patterned case: every member-load record of one member (m3),
// the members a unit line names, or one joint-load record (j2, or j2#1,
// j2#2 where a joint has several). A case's units are in that order: its
// unit lines, its members, its joints.
struct Unit {
  std::string name;
  Location where;  // its unit line; the case's line for the units it makes
  std::vector<int> members;       // whose member loads it holds
  std::vector<int> joint_record;  // the joint-load records it holds, 1-based
  // The units made for one member (m3) or one joint's one load (j2): their
  // letter and number, so that runs of them are written m1-m5; 0 for the
  // others.
  char made = 0;
  int number = 0;
  bool member_unit() const { return made == 'm'; }
  Response response;
};

struct Case {
  std::string name;
  std::string path;  // the data file as opened
  bool pattern = false;
  Response whole;           // the case in one run
  std::vector<Unit> units;  // a patterned case's units, each solved alone
};

struct Study {
  Plan plan;
  std::string plan_path;
  audit::Frame frame;  // the joints and members that every case shares
  std::vector<Case> cases;
  // Where loads act along each member, over every case: 0, each break, L.
  std::vector<std::vector<double>> breaks;
};

struct Loading {
  Study study;
  std::vector<FileFinding> findings;  // the cases' own, then the study's
  bool ok = false;                    // no error: the study may be combined
};

// The data file of a case as found from the combination file at
// `plan_path`: relative to its folder unless it is absolute.
std::string case_path(const std::string& plan_path, const std::string& file);

// Loads every case of `plan`, read from the combination file `plan_path`,
// with pframe's runs side by side in up to `workers` processes (see
// parallel.h; the results are the same whatever the number).
Loading load_study(const Plan& plan, const std::string& plan_path,
                   int workers = 1);

}  // namespace combine
