// pframe-check: finds the mistakes in pframe data files and says where they
// are. Everything but the standard streams lives in check::run.
#include <unistd.h>

#include <string>
#include <vector>

#include "check/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  std::string out, err;
  const int status =
      check::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  // Findings that cannot be written are lost: the status says failure.
  const int out_error = recio::write_all(STDOUT_FILENO, out);
  const int err_error = recio::write_all(STDERR_FILENO, err);
  return recio::finish_streams("pframe-check", status, out_error, err_error);
}
