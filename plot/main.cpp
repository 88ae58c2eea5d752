// pframe-plot: draws a frame, its deformed shape and N, Q, M along every
// member, prints the support reactions, the equilibrium of the frame and how
// far single precision is from a double-precision solution. Everything but
// the standard streams lives in plot::run.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "plot/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  try {
    const plot::Ending e =
        plot::run(std::vector<std::string>(argv + 1, argv + argc));
    return recio::finish_streams("pframe-plot", e.status, e.out_error,
                                 e.err_error);
  } catch (const std::bad_alloc&) {
    // The words of the end need no memory of their own.
    recio::write_all(STDERR_FILENO,
                     "pframe-plot: out of memory: the data file is too large "
                     "for the memory this process may use\n");
    return 1;
  }
}
