// The program: the command-line words handed to one run of the driver;
// everything else is in the driver, so that a test can run it in-process.
#include "driver/phases.h"
#include "recio/recio.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  recio::Environment environment;
  for (int i = 1; i < argc; ++i) environment.words.emplace_back(argv[i]);
  const int status = pframe::pframe_main(environment);
  if (recio::console_reader_gone()) recio::end_by_broken_pipe();
  return status;
}
