#include "combine/svg.h"

#include "combine/marks.h"

namespace combine {

std::string render_svg(const Results& results) {
  (void)results;
  return std::string(kSvgMark) + " -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
}

}  // namespace combine
