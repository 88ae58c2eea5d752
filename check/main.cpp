// pframe-check: finds the mistakes in pframe data files and says where they
// are. Everything but the standard streams lives in check::run.
#include <cstdio>
#include <string>
#include <vector>

#include "check/cli.h"

int main(int argc, char** argv) {
  std::string out, err;
  const int status =
      check::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return status;
}
