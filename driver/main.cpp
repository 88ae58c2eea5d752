/*
 * Runs pframe_main on the arguments after argv[0]; its result becomes the exit status.
 */
#include "driver/phases.h"

int main(int argc, char** argv) {
  recio::Environment environment;
  for (int i = 1; i < argc; ++i) environment.words.emplace_back(argv[i]);
  return pframe::pframe_main(environment);
}
