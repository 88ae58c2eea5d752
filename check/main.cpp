// pframe-check: finds the mistakes in pframe data files and says where they
// are. Everything but the standard streams lives in check::run.
#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "check/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  int status = 0, out_error = 0, err_error = 0;
  try {
    std::string out, err;
    status =
        check::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
    // Findings that cannot be written are lost: the status says failure.
    out_error = recio::write_all(STDOUT_FILENO, out);
    err_error = recio::write_all(STDERR_FILENO, err);
  } catch (const std::bad_alloc&) {
    // The words of the end need no memory of their own.
    recio::write_all(STDERR_FILENO,
                     "pframe-check: out of memory: the files are too large for "
                     "the memory this process may use\n");
    return 1;
  }
  return recio::finish_streams("pframe-check", status, out_error, err_error);
}
