// The encoding of the loading's results, field by field in a fixed order:
// see job_bytes.h. A finding's rule travels by its name.
#include "combine/job_bytes.h"

#include <vector>

#include "combine/parallel.h"
#include "combine/plan.h"

namespace combine {

namespace {

// The count goes first as a std::size_t and get_all reads it at that width, so neither side can
// change its type alone.
template <typename T>
void put_all(Wire& w, const std::vector<T>& values) {
  w.put(values.size());
  for (const T& v : values) w.put(v);
}

template <typename T>
bool get_all(Unwire& u, std::vector<T>& values) {
  const std::size_t n = u.get<std::size_t>();
  // No more values than bytes left: a count cut short is no allocation.
  if (!u.ok() || n > (std::size_t{1} << 24)) return false;
  values.clear();
  // The vector grows as values arrive and is not sized from n, and the loop ends once the reader
  // is no longer ok. A false return can leave some values behind.
  for (std::size_t k = 0; k < n && u.ok(); ++k) values.push_back(u.get<T>());
  return u.ok();
}

void put_frame(Wire& w, const audit::Frame& f) {
  put_all(w, f.joints);
  put_all(w, f.members);
  put_all(w, f.joint_loads);
  put_all(w, f.member_loads);
}

// && runs left to right and stops at the first failure, so the lists are read in the order
// put_frame wrote them.
bool get_frame(Unwire& u, audit::Frame& f) {
  return get_all(u, f.joints) && get_all(u, f.members) &&
         get_all(u, f.joint_loads) && get_all(u, f.member_loads);
}

void put_finding(Wire& w, const Finding& f) {
  w.put_text(f.rule->name);
  w.put(f.code);
  w.put(f.where);
  w.put_text(f.message);
}

// The rule is looked up by name in audit::rules() and f points at the entry found. A name with no
// entry fails the decoding before the other fields are read.
bool get_finding(Unwire& u, Finding& f) {
  const std::string name = u.get_text();
  const audit::Rule* rule = nullptr;
  for (const audit::Rule& r : audit::rules())
    if (r.name == name) rule = &r;
  if (rule == nullptr) return false;
  f.rule = rule;
  f.code = u.get<int>();
  f.where = u.get<Location>();
  f.message = u.get_text();
  return u.ok();
}

}  // namespace

// A case's check: what the loading needs of audit::check_file, the
// near-buckling rule it left included.
std::string encode_check(const audit::FileCheck& c) {
  // decode_check reads these fields back by position alone, so a field added, dropped or moved
  // here must change there too.
  Wire w;
  w.put(c.opened);
  w.put(c.findings.size());
  for (const Finding& f : c.findings) put_finding(w, f);
  const audit::Analysis& a = c.analysis;
  w.put(a.status);
  w.put(a.complete);
  w.put(a.changed);
  w.put(a.code);
  w.put_text(a.message);
  put_frame(w, a.frame);
  put_all(w, a.displacement);
  put_all(w, a.printed);
  w.put(c.buckling.pending);
  put_all(w, c.buckling.reference_printed);
  put_all(w, c.buckling.member_ends);
  return w.bytes;
}

// Findings are appended to c.findings, so the caller passes a check that has none. On false, c may
// hold the fields read so far and is not a result.
bool decode_check(const std::string& bytes, audit::FileCheck& c) {
  Unwire u(bytes);
  c.opened = u.get<bool>();
  const std::size_t findings = u.get<std::size_t>();
  // A finding takes more than one byte, so a count above the length of the whole encoding cannot
  // be right: 41 findings in 40 bytes fail before the loop.
  if (!u.ok() || findings > bytes.size()) return false;
  for (std::size_t k = 0; k < findings; ++k) {
    Finding f;
    if (!get_finding(u, f)) return false;
    c.findings.push_back(std::move(f));
  }
  audit::Analysis& a = c.analysis;
  a.status = u.get<int>();
  a.complete = u.get<bool>();
  a.changed = u.get<bool>();
  a.code = u.get<int>();
  a.message = u.get_text();
  if (!(get_frame(u, a.frame) && get_all(u, a.displacement) && get_all(u, a.printed)))
    return false;
  c.buckling.pending = u.get<bool>();
  return get_all(u, c.buckling.reference_printed) &&
         get_all(u, c.buckling.member_ends) && u.whole();
}

std::string encode_buckling(const std::optional<Finding>& finding) {
  Wire w;
  w.put(finding.has_value());
  if (finding) put_finding(w, *finding);
  return w.bytes;
}

// The finding is cleared first and set only once it has decoded and whole() holds, so a false
// return leaves it empty. True with an empty finding means that the job found none.
bool decode_buckling(const std::string& bytes, std::optional<Finding>& finding) {
  Unwire u(bytes);
  finding.reset();
  if (!u.get<bool>()) return u.whole();
  Finding f;
  if (!get_finding(u, f) || !u.whole()) return false;
  finding = std::move(f);
  return true;
}

// A unit's run: its status, the report's code and text, its tables.
std::string encode_run(const audit::Analysis& a) {
  Wire w;
  w.put(a.status);
  w.put(a.code);
  w.put_text(a.message);
  put_all(w, a.displacement);
  put_all(w, a.printed);
  return w.bytes;
}

// Only the fields that encode_run writes are set; complete, changed and frame keep what the
// caller's Analysis held.
bool decode_run(const std::string& bytes, audit::Analysis& a) {
  Unwire u(bytes);
  a.status = u.get<int>();
  a.code = u.get<int>();
  a.message = u.get_text();
  return get_all(u, a.displacement) && get_all(u, a.printed) && u.whole();
}

}  // namespace combine
