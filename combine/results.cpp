// The results of a run worked out once: the combinations resolved and
// their tables, the trust of each, the envelopes, and the loads of each
// data file that --data may write; the report's forms only lay them out.
#include "combine/results.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "combine/data_file.h"
#include "combine/parallel.h"
#include "combine/rules.h"

namespace combine {

namespace {

// The factored loads of a combination without a patterned case as REALs:
// the joint loads at one joint added into one record (their sum is the
// combination's load there), the member-load records of one member put
// together in the order of the terms, so that PI counts the loaded members.
bool factored_loads(const Combination& c, const Study& study, Loads& out,
                    std::string& why) {
  std::vector<audit::JointLoad> joint_loads;
  std::vector<audit::MemberLoad> member_loads;
  for (const FixedTerm& t : c.fixed)
    add_factored(t.response->frame, t.factor, joint_loads, member_loads);
  std::map<int, audit::JointLoad> at;
  for (const audit::JointLoad& l : joint_loads) {
    audit::JointLoad& sum = at.try_emplace(l.joint, audit::JointLoad{l.joint, 0, 0, 0})
                                .first->second;
    sum.fx += l.fx, sum.fy += l.fy, sum.m += l.m;
  }
  const auto real = [&](double& value) {
    float r = 0;
    if (!to_real(value, r)) {
      why = "a factored load beyond the REAL range";
      return false;
    }
    value = r;
    return true;
  };
  for (auto& [joint, l] : at) {
    if (!real(l.fx) || !real(l.fy) || !real(l.m)) return false;
    out.joint_loads.push_back(l);
  }
  std::stable_sort(member_loads.begin(), member_loads.end(),
                   [](const audit::MemberLoad& a, const audit::MemberLoad& b) {
                     return a.member < b.member;
                   });
  for (audit::MemberLoad l : member_loads) {
    if (!real(l.a) || !real(l.q) || !real(l.t1) || !real(l.t2) || !real(l.t0))
      return false;
    for (double& d : l.imposed)
      if (!real(d)) return false;
    out.member_loads.push_back(l);
  }
  const std::string beyond = beyond_store(study.frame, out);
  if (!beyond.empty()) {
    why = "its factored loads do not fit pframe's store: " + beyond;
    return false;
  }
  return true;
}

}  // namespace

bool data_file_name(const std::string& combination, std::string& file,
                    std::string& why) {
  file = combination + ".DAT";
  // Names that pframe takes for a device whatever their extension.
  std::string upper;
  for (char c : combination)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "USER", "LINE", "LPT1", "PRN"})
    if (upper == device) {
      why = "pframe takes " + file + " for a device, not a file";
      return false;
    }
  // pframe keeps 12 characters of a typed name, but takes a longer one
  // from its command line, whose words joined stay within 80 characters:
  // `pframe NAME.DAT NAME.OUT` leaves 39 to each name.
  if (file.size() > kLongestDataFile) {
    why = "its file name " + file + " has " + std::to_string(file.size()) +
          " characters, and pframe's command line holds " + file + " and its " +
          "result file in 80 characters only when each has at most " +
          std::to_string(kLongestDataFile);
    return false;
  }
  return true;
}

Results compute(const Study& study, int threads) {
  Results out;
  out.study = &study;
  out.combinations = resolve(study);
  out.tables.resize(out.combinations.size());
  out.trust.resize(out.combinations.size());
  parallel_for(out.combinations.size(), [&](std::size_t k) {
    out.tables[k] = tables_of(out.combinations[k], study);
    out.trust[k] = trust_of(out.combinations[k], study, out.tables[k]);
  }, threads);
  if (study.plan.envelopes.empty()) {
    std::vector<int> every;
    for (std::size_t k = 0; k < out.combinations.size(); ++k)
      every.push_back(static_cast<int>(k));
    out.envelopes.push_back(
        envelope_of(kEveryCombination, every, out.combinations, study, threads));
  } else {
    for (const EnvelopeLine& e : study.plan.envelopes)
      if (!e.combinations.empty())
        out.envelopes.push_back(
            envelope_of(e.name, e.combinations, out.combinations, study, threads));
  }
  for (std::size_t k = 0; k < out.combinations.size(); ++k) {
    const Combination& c = out.combinations[k];
    DataExport x;
    x.combination = static_cast<int>(k);
    std::string why;
    if (!data_file_name(c.name, x.file, why)) {
      x.why = why;
    } else if (c.patterned()) {
      x.why = "it has a patterned case (" + c.patterns.front().patterned->name +
              "): its values are extremes over the units, not one set of loads";
    } else {
      Loads loads;
      if (!factored_loads(c, study, loads, why)) {
        x.why = why;
      } else {
        x.written = true;
        x.text = data_file_text(
            study.frame, loads,
            "written by pframe-combine: combination " + c.name + " = " +
                terms_text(study.plan, *c.line));
      }
    }
    out.exports.push_back(std::move(x));
  }
  return out;
}

std::vector<FileFinding> result_findings(const Results& results) {
  std::vector<FileFinding> out;
  for (std::size_t k = 0; k < results.combinations.size(); ++k) {
    const Trust& t = results.trust[k];
    if (!t.known || t.digits >= 3) continue;
    const Combination& c = results.combinations[k];
    out.push_back(
        {results.study->plan_path,
         {&rule("few-digits"), 0, c.line->where,
          "combination " + c.name + " keeps " +
              (t.digits == 0   ? std::string("no significant digit")
               : t.digits == 1 ? std::string("only 1 significant digit")
                               : "only " + std::to_string(t.digits) +
                                     " significant digits") +
              " to trust: its cases' errors in single precision, times their "
              "factors, are large against its own values (cases that cancel "
              "lose digits)"}});
  }
  return out;
}

}  // namespace combine
