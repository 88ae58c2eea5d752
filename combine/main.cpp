// pframe-combine: load cases of one frame, their factored combinations,
// patterned loads and envelopes. Everything but the standard streams lives
// in combine::run.
#include <cstdio>
#include <string>
#include <vector>

#include "combine/cli.h"

int main(int argc, char** argv) {
  std::string out, err;
  const int status =
      combine::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return status;
}
