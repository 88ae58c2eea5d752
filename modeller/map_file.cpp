// The map from the model's names to pframe's numbers.
#include "modeller/write.h"
#include "modeller/write_text.h"

namespace modeller {

using text::integer;
using text::leaf;
using text::line;
using text::on_one_line;

// An entry's numbers keep the order they have in built.names, as their position tells a reader
// which hinged end or piece each one is.
std::string map_text(const Model& model, const Built& built, const FileNames& names,
                     const std::string& source) {
  std::string out;
  line(out, "# " + std::string(kMark) + " from " + on_one_line(leaf(source)), false);
  line(out, "# joint NAME NUMBER...: the joint, then those of its hinged member ends", false);
  line(out, "# member NAME NUMBER...: its pieces from end i", false);
  // This line is missing when the model names no units, so a reader of the map cannot count on it.
  if (!model.units.empty()) line(out, "units " + on_one_line(model.units), false);
  line(out, "profile " + integer(built.profile) + " listed " + integer(built.listed_profile),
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
  // The case's name and its file name are paired by index alone, so names.cases needs an entry for
  // each case, in the model's order.
  for (std::size_t k = 0; k < model.cases.size(); ++k)
    line(out, "case " + model.cases[k].name + " " + names.cases[k], false);
  return out;
}

}  // namespace modeller
