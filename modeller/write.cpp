#include "modeller/write.h"

#include <charconv>
#include <cmath>

#include "model/load_kinds.h"
#include "recio/listread_reader.h"

namespace modeller {

namespace {

void line(std::string& out, std::string_view text, bool crlf) {
  out += text;
  out += crlf ? "\r\n" : "\n";
}

std::string integer(long long value) { return std::to_string(value); }

// The model file's name without its folder.
std::string leaf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in a comment's words: its bytes, each line end or control byte a
// blank, so that the comment stays on its line.
std::string on_one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

}  // namespace

bool made_by_us(std::string_view head) {
  const std::size_t end = head.find('\n');
  return head.substr(0, end).find(kMark) != std::string_view::npos;
}

std::string real_text(float value) {
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  double back = 0;
  if (recio::listread::parse_real(buffer, static_cast<std::size_t>(result.ptr - buffer), back) &&
      static_cast<float>(back) == value && std::signbit(static_cast<float>(back)) == std::signbit(value))
    return std::string(buffer, result.ptr);
  // Nine significant digits always come back.
  result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return std::string(buffer, result.ptr);
}

FileNames file_names(const Model& model, const std::string& source) {
  FileNames out;
  std::string base = leaf(source);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "model";
  // The names stand in the combination file as words: a byte that would
  // end or break a word there is written as an underscore.
  for (char& c : base)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '_' || c == '-'))
      c = '_';
  out.base = base;
  for (const Case& c : model.cases) out.cases.push_back(base + "-" + c.name + ".dat");
  out.combination = base + ".combo";
  out.map = base + ".map";
  return out;
}

std::string data_file_text(const Model& model, const Built& built, std::size_t k,
                           const std::string& source) {
  const Case& c = model.cases[k];
  const CaseData& d = built.cases[k];
  std::string out;
  std::string comment = std::string(kMark) + " from " + on_one_line(leaf(source)) +
                        ": case " + c.name;
  if (!c.title.empty()) comment += ", " + on_one_line(c.title);
  if (!model.units.empty()) comment += " (units " + on_one_line(model.units) + ")";
  line(out,
       integer(static_cast<long long>(built.members.size())) + " " +
           integer(static_cast<long long>(built.joints.size())) + " " +
           integer(d.fixed_end_rows()) + " " +
           integer(static_cast<long long>(d.joint_loads.size())) + " " +
           integer(static_cast<long long>(d.member_loads.size())) + "   " + comment,
       true);
  for (const DataJoint& j : built.joints)
    line(out, integer(j.code[0]) + " " + integer(j.code[1]) + " " + integer(j.code[2]), true);
  for (const DataMember& m : built.members) line(out, integer(m.i) + " " + integer(m.j), true);
  for (const DataJoint& j : built.joints) line(out, real_text(j.x) + " " + real_text(j.y), true);
  for (const DataMember& m : built.members)
    line(out, real_text(m.ea) + " " + real_text(m.ei), true);
  for (const DataJointLoad& l : d.joint_loads)
    line(out,
         integer(l.joint) + " " + real_text(l.fx) + " " + real_text(l.fy) + " " +
             real_text(l.m),
         true);
  for (const DataMemberLoad& l : d.member_loads)
    line(out,
         integer(l.member) + " " + integer(l.type) + " " + real_text(l.a) + " " +
             real_text(l.q),
         true);
  // The extra groups, one a record of the kinds that have one, in order.
  for (const DataMemberLoad& l : d.member_loads) {
    const int extra = pframe::load_kind(pframe::acting_kind(l.type)).extra_values;
    if (extra == 0) continue;
    std::string text;
    for (int e = 0; e < extra; ++e) {
      if (e) text += ' ';
      text += real_text(l.extra[static_cast<std::size_t>(e)]);
    }
    line(out, text, true);
  }
  return out;
}

std::string combination_text(const Model& model, const Built& built, const FileNames& names,
                             const std::string& source) {
  std::string out;
  line(out, "# " + std::string(kMark) + " from " + on_one_line(leaf(source)), false);
  if (!model.units.empty()) line(out, "# units " + on_one_line(model.units), false);
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    const Case& c = model.cases[k];
    std::string text = "case " + c.name + " " + names.cases[k];
    if (c.pattern) text += " pattern";
    if (!c.title.empty()) text += "   # " + on_one_line(c.title);
    line(out, text, false);
    if (!c.pattern) continue;
    // Each loaded member's pieces together, by the member's name; a name of
    // the form pframe-combine gives its own units (m3, j2) is left to it.
    const CaseData& d = built.cases[k];
    for (const NameMap::Entry& e : built.names.members) {
      const bool own_form = e.name.size() > 1 && (e.name[0] == 'm' || e.name[0] == 'j') &&
                            e.name.find_first_not_of("0123456789", 1) == std::string::npos;
      if (own_form) continue;
      bool loaded = false;
      for (const DataMemberLoad& l : d.member_loads)
        for (int n : e.numbers) loaded = loaded || l.member == n;
      if (!loaded) continue;
      std::string unit = "unit " + e.name + " =";
      for (int n : e.numbers) unit += " " + integer(n);
      line(out, unit, false);
    }
  }
  for (const Combination& c : model.combinations) {
    std::string text = "combination " + c.name + " =";
    for (const Term& t : c.terms) {
      if (!t.joiner.empty()) text += " " + t.joiner;
      if (!t.factor_text.empty()) text += " " + t.factor_text;
      text += " " + t.case_name;
    }
    line(out, text, false);
  }
  for (const Envelope& e : model.envelopes) {
    std::string text = "envelope " + e.name + " =";
    for (const std::string& c : e.combinations) text += " " + c;
    line(out, text, false);
  }
  return out;
}

std::string map_text(const Model& model, const Built& built, const FileNames& names,
                     const std::string& source) {
  std::string out;
  line(out, "# " + std::string(kMark) + " from " + on_one_line(leaf(source)), false);
  line(out, "# joint NAME NUMBER...: the joint, then those of its hinged member ends", false);
  line(out, "# member NAME NUMBER...: its pieces from end i", false);
  if (!model.units.empty()) line(out, "units " + on_one_line(model.units), false);
  line(out,
       "profile " + integer(built.profile) + " listed " + integer(built.listed_profile),
       false);
  for (const NameMap::Entry& e : built.names.joints) {
    std::string text = "joint " + e.name;
    for (int n : e.numbers) text += " " + integer(n);
    line(out, text, false);
  }
  for (const NameMap::Entry& e : built.names.members) {
    std::string text = "member " + e.name;
    for (int n : e.numbers) text += " " + integer(n);
    line(out, text, false);
  }
  for (std::size_t k = 0; k < model.cases.size(); ++k)
    line(out, "case " + model.cases[k].name + " " + names.cases[k], false);
  return out;
}

}  // namespace modeller
