// pframe-plot: draws a frame, its deformed shape and N, Q, M along every
// member, prints the support reactions, the equilibrium of the frame and how
// far single precision is from a double-precision solution. Everything but
// the standard streams lives in plot::run.
#include <string>
#include <vector>

#include "plot/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  const plot::Ending e =
      plot::run(std::vector<std::string>(argv + 1, argv + argc));
  return recio::finish_streams("pframe-plot", e.status, e.out_error,
                               e.err_error);
}
