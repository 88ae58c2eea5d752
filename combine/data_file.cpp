// The text of a pframe data file from a frame and its loads, group by
// group as pframe's reader takes them, each REAL in its shortest text that
// reads back: see data_file.h.
#include "combine/data_file.h"

#include <cmath>
#include <limits>

#include "model/load_kinds.h"
#include "model/refusals.h"
#include "model/store.h"
#include "recio/real_text.h"

namespace combine {

namespace {

void line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

std::string integer(long long value) { return std::to_string(value); }

// The type code a record of the kind is written with.
std::string type_code(pframe::LoadKind kind) { return integer(pframe::type_number(kind)); }

}  // namespace

bool to_real(double value, float& real) {
  if (std::isnan(value)) return false;
  constexpr double largest = std::numeric_limits<float>::max();
  // Halfway to the next power of two beyond the largest single: up to there
  // a value rounds to the largest single, from there on to infinity.
  constexpr double edge = largest + 0x1p103;
  const double size = std::fabs(value);
  if (size >= edge) return false;
  if (size > largest) {
    real = value < 0 ? -std::numeric_limits<float>::max()
                     : std::numeric_limits<float>::max();
    return true;
  }
  real = static_cast<float>(value);
  return true;
}

std::string beyond_store(const audit::Frame& frame, const Loads& loads) {
  const std::size_t records = loads.member_loads.size();
  const int rows = pframe::fixed_end_rows(
      static_cast<std::int32_t>(records), [&](std::int32_t r) {
        return loads.member_loads[static_cast<std::size_t>(r - 1)].member;
      });
  const long long counts[5] = {static_cast<long long>(frame.members.size()),
                               static_cast<long long>(frame.joints.size()),
                               rows,
                               static_cast<long long>(loads.joint_loads.size()),
                               static_cast<long long>(records)};
  const char* const what[5] = {"members", "joints", "fixed-end rows (PI)",
                               "joint-load records", "member-load records"};
  std::string out;
  for (int k = 0; k < 5; ++k)
    if (counts[k] > pframe::kCounts[k].capacity)
      out += std::string(out.empty() ? "" : ", ") + integer(counts[k]) + " " +
             what[k] + ", at most " + integer(pframe::kCounts[k].capacity);
  return out;
}

namespace {

std::string real_of(double value) {
  float r = 0;
  to_real(value, r);  // every value here is a REAL already
  return recio::real_text(r);
}

}  // namespace

std::string frame_groups_text(const audit::Frame& frame) {
  const auto real = real_of;
  std::string out;
  // A group of no values still takes its line: its statement ends by
  // skipping the rest of a record.
  if (frame.joints.empty()) line(out, "");
  for (const audit::Joint& j : frame.joints)
    line(out, integer(j.code[0]) + " " + integer(j.code[1]) + " " +
                  integer(j.code[2]));
  if (frame.members.empty()) line(out, "");
  for (const audit::Member& m : frame.members)
    line(out, integer(m.i) + " " + integer(m.j));
  if (frame.joints.empty()) line(out, "");
  for (const audit::Joint& j : frame.joints)
    line(out, real(j.x) + " " + real(j.y));
  if (frame.members.empty()) line(out, "");
  for (const audit::Member& m : frame.members)
    line(out, real(m.ea) + " " + real(m.ei));
  return out;
}

std::string data_file_text(const audit::Frame& frame, const Loads& loads,
                           const std::string& comment) {
  return data_file_text(frame, frame_groups_text(frame), loads, comment);
}

std::string data_file_text(const audit::Frame& frame, const std::string& groups,
                           const Loads& loads, const std::string& comment) {
  const auto real = real_of;
  const std::size_t records = loads.member_loads.size();
  const int rows = pframe::fixed_end_rows(
      static_cast<std::int32_t>(records), [&](std::int32_t r) {
        return loads.member_loads[static_cast<std::size_t>(r - 1)].member;
      });
  std::string out;
  line(out, integer(static_cast<long long>(frame.members.size())) + " " +
                integer(static_cast<long long>(frame.joints.size())) + " " +
                integer(rows) + " " +
                integer(static_cast<long long>(loads.joint_loads.size())) +
                " " + integer(static_cast<long long>(records)) + "   " +
                comment);
  out += groups;
  for (const audit::JointLoad& l : loads.joint_loads)
    line(out, integer(l.joint) + " " + real(l.fx) + " " + real(l.fy) + " " +
                  real(l.m));
  for (const audit::MemberLoad& l : loads.member_loads)
    line(out, integer(l.member) + " " + type_code(l.kind) + " " + real(l.a) +
                  " " + real(l.q));
  // The extra groups, one a record of their kinds, in record order.
  for (const audit::MemberLoad& l : loads.member_loads) {
    switch (pframe::load_kind(l.kind).extra) {
      case pframe::Extra::kEndDisplacements: {
        std::string text;
        for (std::size_t k = 0; k < l.imposed.size(); ++k) {
          if (k) text += ' ';
          text += real(l.imposed[k]);
        }
        line(out, text);
        break;
      }
      case pframe::Extra::kTemperatures:
        line(out, real(l.t1) + " " + real(l.t2) + " " + real(l.t0));
        break;
      case pframe::Extra::kNone:
        break;
    }
  }
  return out;
}

}  // namespace combine
