// Values that read but are not what a user meant: EA or EI not above 0,
// joint, member and type numbers that are not whole, a load type that is no
// kind, a position or loaded length outside its member, and values whose
// echo prints as asterisks, with the scale that makes them fit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rules/input_checks.h"
#include "rules/input_rules.h"
#include "frame/measures.h"
#include "model/load_kinds.h"
#include "recio/render.h"

namespace audit::input {

namespace {

using recio::ReadKind;

// A position or loaded length may pass either end of its member by this
// share of the member's length and still be on it: a load that reaches
// 1E-06 of L beyond an end changes no printed digit.
constexpr double kPositionSlack = 1e-6;
// A value written as L rounded up in its last digit is L, up to this share
// of L (below the four digits the tables print).
constexpr double kRoundingExcused = 1e-4;

// Half a unit of the last digit a number is written with: 0.00005 for
// 6.3246, 500 for 6.32E4, 0 where the text is no plain number (a null).
double half_unit(const std::string& text) {
  std::string_view t = text;
  if (const std::size_t star = t.find('*'); star != std::string_view::npos)
    t.remove_prefix(star + 1);
  std::size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  int decimals = 0, digits = 0;
  bool point = false;
  for (; k < t.size(); ++k) {
    const char c = t[k];
    if (c >= '0' && c <= '9') {
      ++digits;
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  long exponent = 0;
  if (k < t.size()) {
    if (std::string_view("EeDdQq").find(t[k]) != std::string_view::npos) ++k;
    const std::string rest(t.substr(k));
    char* end = nullptr;
    exponent = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '\0' || exponent < -60 ||
        exponent > 60)
      return 0;
  }
  return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

std::string null_note(const Item& it) {
  if (it.kind == ReadKind::kNull ||
      (it.kind == ReadKind::kRepeat && it.repeated_null))
    return " (no value is given there, so it stays 0)";
  return "";
}

// The values of a group that print as asterisks: the first, with how many
// more, and the scale that makes them all fit.
void asterisks(const Layout& L, int statement, const std::vector<int>& indices,
               int width, int digits, const std::string& what,
               const std::string& scale_word, std::vector<Finding>& out) {
  const Statement& st =
      L.reading->statements[static_cast<std::size_t>(statement - 1)];
  const Item* first = nullptr;
  std::string first_label;
  int more = 0;
  std::vector<double> values;
  for (const int index : indices) {
    if (index < 1 || index > static_cast<int>(st.items.size())) continue;
    const Item& it = st.items[static_cast<std::size_t>(index - 1)];
    values.push_back(it.value);
    std::string field;
    recio::render::render_fixed(static_cast<float>(it.value), width, digits,
                                field);
    if (field.find('*') == std::string::npos) continue;
    if (first == nullptr) {
      first = &it;
      first_label =
          L.describe(L.groups[static_cast<std::size_t>(statement - 1)].number,
                     index, statement);
    } else {
      ++more;
    }
  }
  if (first == nullptr) return;
  std::string m = first_label + ": " + quoted(first->text) + " prints as " +
                  std::string(static_cast<std::size_t>(width), '*') + " in " +
                  what;
  if (more > 0) m += ", and so do " + std::to_string(more) + " more";
  // The smallest change of unit (a power of 1000: mm to m, N to kN) that
  // brings every value into its field.
  for (double scale = 1000; !scale_word.empty() && scale <= 1e9;
       scale *= 1000) {
    bool fits = true;
    for (const double v : values) {
      std::string field;
      recio::render::render_fixed(static_cast<float>(v / scale), width, digits,
                                  field);
      fits = fits && field.find('*') == std::string::npos;
    }
    if (fits) {
      m += ": " + scale_word + " / " + number(scale) + " would fit";
      break;
    }
  }
  out.push_back(make(RuleId::kFieldOverflow, first->where, m));
}

}  // namespace

void value_doubts(const Analysis& a, const Layout& L,
                  std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  // EA and EI.
  for (int m = 1; m <= L.MI; ++m)
    for (int k = 0; k < 2; ++k) {
      const Item* it = L.item(5, 2 * (m - 1) + 1 + k);
      if (it == nullptr || it->value > 0) continue;
      // EI = 0 written as such makes a bar: axial force only, sound where
      // its joints are held in rotation otherwise (the frame rules report
      // the mechanism where they are not).
      const Item* ea = L.item(5, 2 * (m - 1) + 1);
      if (k == 1 && it->value == 0 && it->kind == ReadKind::kValue &&
          ea != nullptr && ea->value > 0) {
        out.push_back(make(
            RuleId::kBarWithoutBending, it->where,
            "EI of member " + std::to_string(m) +
                " is 0: it carries axial force only, as a pin-ended bar "
                "does; sound where each of its joints is held in rotation by "
                "a code or by another member (where one is not, the frame is "
                "a mechanism, reported as an error)"));
        continue;
      }
      out.push_back(make(RuleId::kStiffnessNotPositive, it->where,
                         std::string(k == 0 ? "EA" : "EI") + " of member " +
                             std::to_string(m) + " is " + number(it->value) +
                             null_note(*it) +
                             ": a member needs EA > 0 and EI > 0"));
    }
  // Joint numbers of the joint loads.
  for (int r = 1; r <= L.PJ; ++r) {
    const Item* it = L.item(6, 4 * (r - 1) + 1);
    if (it == nullptr || std::trunc(it->value) == it->value) continue;
    out.push_back(make(RuleId::kNotWhole, it->where,
                       "joint-load record " + std::to_string(r) + ": joint " +
                           quoted(it->text) +
                           " is not a whole number; it loads joint " +
                           number(std::trunc(it->value))));
  }
  // Member-load records.
  for (int r = 1; r <= L.PN; ++r) {
    const Item* member = L.item(7, 4 * (r - 1) + 1);
    const Item* type = L.item(7, 4 * (r - 1) + 2);
    const Item* a_value = L.item(7, 4 * (r - 1) + 3);
    if (member == nullptr || type == nullptr || a_value == nullptr) continue;
    const std::string record = "member-load record " + std::to_string(r);
    if (std::trunc(member->value) != member->value)
      out.push_back(make(RuleId::kNotWhole, member->where,
                         record + ": member " + quoted(member->text) +
                             " is not a whole number; it loads member " +
                             number(std::trunc(member->value))));
    const auto t = whole(type->value);
    if (!t) continue;  // an error of its own
    const LoadKind acts = pframe::acting_kind(*t);
    if (!pframe::known_load_type(*t))
      out.push_back(make(RuleId::kLoadTypeUnknown, type->where,
                         record + ": type " + quoted(type->text) +
                             null_note(*type) + " is not a load type (" +
                             std::to_string(pframe::kFirstLoadType) + " to " +
                             std::to_string(pframe::kLastLoadType) +
                             "); it acts as type " +
                             std::to_string(static_cast<int>(acts)) +
                             ", a transverse point force"));
    else if (std::trunc(type->value) != type->value)
      out.push_back(make(RuleId::kNotWhole, type->where,
                         record + ": type " + quoted(type->text) +
                             " is not a whole number; it acts as type " +
                             std::to_string(*t)));
    const Reach reach = pframe::load_kind(acts).reach;
    if (reach == Reach::kNowhere || !a.complete) continue;
    const auto m = whole(member->value);
    if (!m || *m < 1 || *m > static_cast<long long>(frame.members.size()))
      continue;
    const Member& mm = frame.member(static_cast<int>(*m));
    const Joint& i = frame.joint(mm.i);
    const Joint& j = frame.joint(mm.j);
    const double length = std::hypot(j.x - i.x, j.y - i.y);
    if (length == 0) continue;
    const double pa = a_value->value;
    const double tolerance = kPositionSlack * length;
    if (pa >= -tolerance && pa <= length + tolerance) continue;
    // L as a user writes it: sqrt(40) = 6.32455532 as 6.3246 is 6.3246
    // within half a unit of its last digit, and a load that reaches 7E-06
    // of L beyond the end changes no printed digit. Rounding is excused up
    // to 1E-04 of L, below the four digits the tables print; 7.1 for
    // sqrt(50) = 7.0711 is 4E-03 beyond and still a doubt.
    const double rounding =
        std::min(half_unit(a_value->text), kRoundingExcused * length);
    if (pa > length && pa - length <= rounding) continue;
    const bool stretch = reach == Reach::kOver;
    out.push_back(
        make(RuleId::kPositionOutsideMember, a_value->where,
             record + ": " + (stretch ? "the loaded length" : "the position") +
                 " a = " + quoted(a_value->text) + null_note(*a_value) +
                 (pa < 0 ? " is below 0"
                         : " is beyond the length of member " + number(*m) +
                               ", L = " + number(length)) +
                 (stretch ? ": the load runs from end i over length a, 0 to L"
                          : ": a is measured from end i, 0 to L")));
  }
}

namespace {

// The plausibility thresholds, free of units, set from a table of real
// sections (the README's "Plausibility thresholds"): steel, concrete and
// timber members from a 20 mm tie rod over 20 m to a 2 m deep transfer beam
// over 2 m have a radius of gyration sqrt(EI/EA) between 2.5E-04 and 0.3 of
// their length, in any consistent units. EA and EI swapped give 1 / (r L)
// instead (1.3 on an IPE 300 of 6 m in kN and m, 1.3E-06 in N and mm); an
// exponent's sign slipped in EI (3E-4 for 3E4) divides r by 1E4.
constexpr double kGyrationAbove = 1.0;     // r beyond the member's length
constexpr double kGyrationBelow = 1.0e-5;  // 25 times below the thinnest tie
// The strain of a temperature load: kThermalStrainAbove (measures.h).

const char* const kHeld[3] = {"x", "y", "rotation"};

}  // namespace

namespace {

bool gyration_plausible(double ea, double ei, double length) {
  if (!(ea > 0) || !(ei > 0) || !(length > 0)) return false;
  const double ratio = std::sqrt(ei / ea) / length;
  return ratio <= kGyrationAbove && ratio >= kGyrationBelow;
}

// Groups 4 and 5 the other way round, where there are as many joints as
// members (otherwise the reading fails, and the reader's finding says it):
// read so, every member is sound, and read as written, one is not.
bool swapped_groups(const Analysis& a, const Layout& L,
                    std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  const int n = static_cast<int>(frame.joints.size());
  if (n == 0 || n != static_cast<int>(frame.members.size())) return false;
  const auto value = [&](int group, int index) {
    const Item* it = L.item(group, index);
    return it != nullptr ? it->value : 0.0;
  };
  bool written_sound = true, swapped_sound = true;
  for (int m = 1; m <= n && swapped_sound; ++m) {
    const Member& mm = frame.member(m);
    if (mm.i < 1 || mm.i > n || mm.j < 1 || mm.j > n) return false;
    const Joint& i = frame.joint(mm.i);
    const Joint& j = frame.joint(mm.j);
    written_sound = written_sound &&
                    gyration_plausible(mm.ea, mm.ei, std::hypot(j.x - i.x, j.y - i.y));
    const double xi = value(5, 2 * mm.i - 1), yi = value(5, 2 * mm.i);
    const double xj = value(5, 2 * mm.j - 1), yj = value(5, 2 * mm.j);
    swapped_sound = gyration_plausible(value(4, 2 * m - 1), value(4, 2 * m),
                                       std::hypot(xj - xi, yj - yi));
  }
  if (written_sound || !swapped_sound) return false;
  const Item* first = L.item(4, 1);
  out.push_back(make(
      RuleId::kGroupsSwapped, first != nullptr ? first->where : Location{},
      "groups 4 and 5 look swapped: read as written, group 4's values are "
      "the joints' X and Y and a member is unsound (EA or EI not above 0, or "
      "a radius of gyration no section has); read the other way round, "
      "every member has EA and EI above 0 and a radius of gyration of a real "
      "section: group 4 gives X and Y of each joint, then group 5 EA and EI "
      "of each member" + printed_all_the_same(a)));
  return true;
}

}  // namespace

void plausibility(const Analysis& a, const Layout& L,
                  std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  const int joints = static_cast<int>(frame.joints.size());
  const bool swapped = swapped_groups(a, L, out);
  // Radius of gyration against the member's length.
  for (int m = 1; m <= static_cast<int>(frame.members.size()) && !swapped; ++m) {
    const Member& mm = frame.member(m);
    if (!(mm.ea > 0) || !(mm.ei > 0) || mm.i < 1 || mm.i > joints || mm.j < 1 ||
        mm.j > joints)
      continue;
    const Joint& i = frame.joint(mm.i);
    const Joint& j = frame.joint(mm.j);
    const double length = std::hypot(j.x - i.x, j.y - i.y);
    const double r = std::sqrt(mm.ei / mm.ea);
    if (!(length > 0) || !std::isfinite(r)) continue;
    const double ratio = r / length;
    if (ratio <= kGyrationAbove && ratio >= kGyrationBelow) continue;
    const Item* ea = L.item(5, 2 * (m - 1) + 1);
    std::string msg = "member " + std::to_string(m) +
                      ": its radius of gyration sqrt(EI/EA) = " + number(r) +
                      " is " + number(ratio) + " of its length L = " +
                      number(length) + " (EA = " + number(mm.ea) +
                      ", EI = " + number(mm.ei) + ")";
    if (ratio > kGyrationAbove)
      msg += ": no section is so deep for its length (real members stay below "
             "0.3 L); EA and EI may be swapped (group 5 gives EA, then EI), "
             "or, for a rigid link, a smaller EI does as well";
    else
      msg += ": no section is so slender (real members stay above 2.5E-04 L); "
             "an exponent's sign may have slipped (3E-4 for 3E4), or EA and EI "
             "are swapped in a file whose lengths are in millimetres";
    out.push_back(make(RuleId::kRadiusOfGyration,
                       ea != nullptr ? ea->where : Location{},
                       msg + printed_all_the_same(a)));
  }
  // The strain of a temperature load.
  std::size_t next = 0;  // frame.member_loads follows the valid records
  for (int r = 1; r <= L.PN; ++r) {
    const Item* member = L.item(7, 4 * (r - 1) + 1);
    if (member == nullptr) break;
    const auto mn = whole(member->value);
    if (!mn || *mn < 1 || *mn > static_cast<long long>(frame.members.size()))
      continue;
    if (next >= frame.member_loads.size()) break;
    const MemberLoad& load = frame.member_loads[next++];
    if (pframe::load_kind(load.kind).extra != pframe::Extra::kTemperatures) continue;
    const double t = std::max({std::fabs(load.t1), std::fabs(load.t2),
                               std::fabs(load.t0)});
    const double strain = thermal_strain(load);
    if (!(strain > kThermalStrainAbove)) continue;
    const Item* alpha = L.item(7, 4 * (r - 1) + 3);
    out.push_back(make(
        RuleId::kThermalStrain, alpha != nullptr ? alpha->where : Location{},
        "member-load record " + std::to_string(r) +
            ": the expansion coefficient a = " + number(load.a) +
            " times the largest temperature, " + number(t) +
            ", is a strain of " + number(strain) +
            ", and no material expands by more than 5 % (steel 1.2E-05 a "
            "kelvin, concrete 1.0E-05, timber 5E-06): a type-" +
            std::to_string(pframe::type_number(load.kind)) +
            " record gives "
            "the coefficient as a, then the depth of the section as q; are "
            "they swapped, or the temperatures not in kelvins or degrees?" +
            printed_all_the_same(a)));
  }
  // Every load on a held direction: nothing moves.
  if (frame.member_loads.empty() && !frame.joint_loads.empty()) {
    bool any = false, all_held = true;
    std::string where;
    int first = 0;
    for (const JointLoad& l : frame.joint_loads) {
      if (l.joint < 1 || l.joint > joints) return;
      const double v[3] = {l.fx, l.fy, l.m};
      std::vector<const char*> held;
      for (int d = 0; d < 3; ++d) {
        if (v[d] == 0) continue;
        any = true;
        if (frame.joint(l.joint).code[static_cast<std::size_t>(d)] != 0)
          all_held = false;
        held.push_back(kHeld[d]);
      }
      if (!held.empty() && first == 0) {
        first = l.joint;
        where = "joint " + std::to_string(l.joint) + " is loaded in ";
        for (std::size_t k = 0; k < held.size(); ++k)
          where += std::string(k == 0 ? "" : k + 1 == held.size() ? " and " : ", ") +
                   held[k];
      }
    }
    if (any && all_held) {
      const Places p = places_of(L);
      const Location at =
          first >= 1 && first <= static_cast<int>(p.joint_codes.size())
              ? p.joint_codes[static_cast<std::size_t>(first - 1)]
              : Location{};
      out.push_back(make(
          RuleId::kLoadsOnHeldDirections, at,
          "every load of this file acts on a held direction (" + where +
              ", and its codes, 0, hold them), so nothing moves: every "
              "displacement pframe prints is 0 and no member carries a force; "
              "a restraint code 0 holds its direction and 1 leaves it free: "
              "are the codes written the other way round?"));
    }
  }
}

void field_overflows(const Layout& L, std::vector<Finding>& out) {
  if (L.statement_of[4] != 0) {
    std::vector<int> all;
    for (int k = 1; k <= 2 * L.MJ; ++k) all.push_back(k);
    asterisks(L, L.statement_of[4], all, 7, 3,
              "the echo of the coordinates (F7.3 holds -99.999 to 999.999)",
              "the lengths", out);
  }
  for (std::size_t s = 0; s < L.groups.size(); ++s)
    if (const pframe::LoadKindRow& row = pframe::load_kind(L.groups[s].kind);
        L.groups[s].number == 8 && row.extra == pframe::Extra::kTemperatures) {
      // T1, T2 and T0: every value of the kind's extra group.
      std::vector<int> temperatures;
      for (int k = 1; k <= row.extra_values; ++k)
        temperatures.push_back(k);
      asterisks(L, static_cast<int>(s) + 1, temperatures, 7, 2,
                "the temperature record (F7.2 holds -999.99 to 9999.99)", "",
                out);
    }
}

}  // namespace audit::input
