// The comparison of two cases' frames, and the places of the values that
// differ: the reader's own, from a watched reading of each file.
#include "combine/frames.h"

#include "combine/rules.h"
#include "files/text.h"
#include "frame/analysis.h"
#include "recio/recio.h"

namespace combine {

namespace {

// Where each value of groups 1 to 5 stands in a data file, and its text:
// the reader's own places, from a watched reading of the file.
struct ItemPlace {
  Location where;
  std::string text;
};
class GroupWatch final : public recio::ReadObserver {
 public:
  std::vector<std::vector<ItemPlace>> statements;  // groups 1 to 5
  void item(const recio::ReadItem& it) override {
    if (it.statement < 1 || it.statement > 5) return;
    if (statements.size() < static_cast<std::size_t>(it.statement))
      statements.resize(static_cast<std::size_t>(it.statement));
    auto& items = statements[static_cast<std::size_t>(it.statement - 1)];
    if (items.size() < static_cast<std::size_t>(it.index))
      items.resize(static_cast<std::size_t>(it.index));
    items[static_cast<std::size_t>(it.index - 1)] = {{it.record, it.column},
                                                     std::string(it.text)};
  }
  void skipped(const recio::ReadSkip&) override {}
  void failed(const recio::ReadItem&, int) override {}
};

ItemPlace place_of(const std::string& path, int statement, int index) {
  GroupWatch watch;
  audit::analyse(path, -1, &watch);
  if (watch.statements.size() >= static_cast<std::size_t>(statement)) {
    const auto& items = watch.statements[static_cast<std::size_t>(statement - 1)];
    if (items.size() >= static_cast<std::size_t>(index))
      return items[static_cast<std::size_t>(index - 1)];
  }
  return {};
}

// The first value, in the order the file gives them, in which two frames
// differ: its group (1 to 5), its item within the group (1-based), and what
// it is.
struct Difference {
  int group = 0, item = 0;
  std::string what;
};

std::optional<Difference> first_difference(const audit::Frame& a,
                                           const audit::Frame& b) {
  const std::size_t members = a.members.size(), joints = a.joints.size();
  if (members != b.members.size()) return Difference{1, 1, "MI"};
  if (joints != b.joints.size()) return Difference{1, 2, "MJ"};
  const char* const direction[3] = {"x", "y", "rotation"};
  for (std::size_t j = 0; j < joints; ++j)
    for (std::size_t d = 0; d < 3; ++d)
      if (a.joints[j].code[d] != b.joints[j].code[d])
        return Difference{2, static_cast<int>(3 * j + d + 1),
                          std::string("the restraint code in ") +
                              direction[d] + " of joint " +
                              std::to_string(j + 1)};
  for (std::size_t m = 0; m < members; ++m) {
    if (a.members[m].i != b.members[m].i)
      return Difference{3, static_cast<int>(2 * m + 1),
                        "end i of member " + std::to_string(m + 1)};
    if (a.members[m].j != b.members[m].j)
      return Difference{3, static_cast<int>(2 * m + 2),
                        "end j of member " + std::to_string(m + 1)};
  }
  // REALs as read: 3 and 3.0 are one value.
  for (std::size_t j = 0; j < joints; ++j) {
    if (a.joints[j].x != b.joints[j].x)
      return Difference{4, static_cast<int>(2 * j + 1),
                        "X of joint " + std::to_string(j + 1)};
    if (a.joints[j].y != b.joints[j].y)
      return Difference{4, static_cast<int>(2 * j + 2),
                        "Y of joint " + std::to_string(j + 1)};
  }
  for (std::size_t m = 0; m < members; ++m) {
    if (a.members[m].ea != b.members[m].ea)
      return Difference{5, static_cast<int>(2 * m + 1),
                        "EA of member " + std::to_string(m + 1)};
    if (a.members[m].ei != b.members[m].ei)
      return Difference{5, static_cast<int>(2 * m + 2),
                        "EI of member " + std::to_string(m + 1)};
  }
  return std::nullopt;
}

std::string place_text(const std::string& path, Location at) {
  return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace

std::optional<FileFinding> frame_difference(const Case& a,
                                            const audit::Frame& a_frame,
                                            const Case& b,
                                            const audit::Frame& b_frame) {
  const auto d = first_difference(a_frame, b_frame);
  if (!d) return std::nullopt;
  const ItemPlace here = place_of(b.path, d->group, d->item);
  const ItemPlace there = place_of(a.path, d->group, d->item);
  return FileFinding{
      b.path,
      {&rule("frame-differs"), 0, here.where,
       "case " + b.name + " holds another frame than case " + a.name + ": " +
           d->what + " is " + audit::quoted(here.text) + " here and " +
           audit::quoted(there.text) + " in " + place_text(a.path, there.where) +
           " (MI, MJ and groups 2 to 5 must be the same in every case)"}};
}

}  // namespace combine
