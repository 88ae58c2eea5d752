#include <gtest/gtest.h>

#include "modeller/cli.h"

TEST(Cli, Help) {
  std::string out, err;
  EXPECT_EQ(modeller::run({"--help"}, out, err), 0);
}
