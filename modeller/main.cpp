// pframe-model: writes pframe's data files from a model file. Everything
// but the standard streams lives in modeller::run.
#include <unistd.h>

#include <string>
#include <vector>

#include "modeller/cli.h"
#include "recio/streams.h"

int main(int argc, char** argv) {
  recio::take_standard_streams();
  std::string out, err;
  const int status = modeller::run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  const int out_error = recio::write_all(STDOUT_FILENO, out);
  const int err_error = recio::write_all(STDERR_FILENO, err);
  return recio::finish_streams("pframe-model", status, out_error, err_error);
}
