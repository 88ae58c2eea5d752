// The program: the command-line words handed to one run of the driver;
// everything else is in the driver, so that a test can run it in-process.
#include "driver/phases.h"

int main(int argc, char** argv) {
  recio::Environment environment;
  for (int i = 1; i < argc; ++i) environment.words.emplace_back(argv[i]);
  return pframe::pframe_main(environment);
}
