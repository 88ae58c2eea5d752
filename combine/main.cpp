// pframe-combine: load cases of one frame, their factored combinations,
// patterned loads and envelopes. Everything but the standard streams lives
// in combine::run.
#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "combine/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  combine::keep_until_exit();
  int status = 0, out_error = 0, err_error = 0;
  try {
    std::string out, err;
    status =
        combine::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
    // A report that cannot be written is a run that failed, as for the
    // findings: the status says so, in one line where standard error takes
    // it.
    err_error = recio::write_all(STDERR_FILENO, err);
    out_error = recio::write_all(STDOUT_FILENO, out);
  } catch (const std::bad_alloc&) {
    // Anywhere, a worker's thread included: what was made so far is let go,
    // and the words need no memory of their own.
    recio::write_all(STDERR_FILENO,
                     "pframe-combine: out of memory: the run is too large for "
                     "the memory this process may use\n");
    return 1;
  } catch (const std::exception& e) {
    recio::write_all(STDERR_FILENO, "pframe-combine: ");
    recio::write_all(STDERR_FILENO, e.what());
    recio::write_all(STDERR_FILENO, "\n");
    return 1;
  }
  return recio::finish_streams("pframe-combine", status, out_error, err_error);
}
