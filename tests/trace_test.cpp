// The console trace of a two-member frame with an inclined member, byte for
// byte, checked by hand.
//
// Joint 1 at (0,0) and joint 3 at (8,4) are held; joint 2 at (3,4) is free.
// Member 1 runs from joint 1 to joint 2 (a 3-4-5 member: XL = 5, CA = 0.6,
// SA = 0.8), member 2 from joint 2 to joint 3 (horizontal, XL = 5). Both have
// EA = 5000 and EI = 625, so that B1 = EA/L = 1000, B2 = EI/L = 125,
// B3 = 6 B2/L = 150, B4 = 2 B3/L = 60, all exact.
//
// Member 1 in global axes, with c = 0.6, s = 0.8 (the standard frame
// element, T' KM T):
//   k11 = c^2 B1 + s^2 B4 = 398.4     k12 = cs (B1 - B4) = 451.2
//   k22 = s^2 B1 + c^2 B4 = 661.6     k13 = k16 = -s B3 = -120
//   k23 = k26 = c B3 = 90             k33 = k66 = 4 B2 = 500, k36 = 250
//   k34 = k46 = s B3 = 120            k35 = k56 = -c B3 = -90
//   k14 = -k11, k15 = k24 = -k12, k25 = -k22, k44 = k11, k45 = k12, k55 = k22.
// The floats nearest 0.6 and 0.8 differ from them by under 4E-8 relative, so
// every value prints as its exact figure in E12.4 (none lies near a
// rounding boundary at four digits). Member 2 is the local matrix itself.
//
// Joint 2 gets equations 1, 2, 3; member 1's location vector is 0 0 0 1 2 3,
// member 2's 1 2 3 0 0 0, so A = 1, 3, 6 and MAX = 3, and
// K = k44(1) + 1000, k45(1), k55(1) + 60, k46(1), k56(1) + 150, k66(1) + 500
//   = 1398.4, 451.2, 721.6, 120, 60, 1000.
// Solving K u = (10, -20, 5) exactly (by fractions) gives
// u = (0.0197877, -0.0405094, 0.00505604): .1979E-01, -.4051E-01, .5056E-02,
// each at least 1E-4 relative from a rounding boundary of the print, far
// beyond what single precision loses on this well-conditioned system.
#include <gtest/gtest.h>

#include "harness.h"

namespace pframe_test {
namespace {

const char kData[] =
    "2 3 0 1 0\n"
    "0 0 0  1 1 1  0 0 0\n"
    "1 2  2 3\n"
    "0 0  3 4  8 4\n"
    "5000 625  5000 625\n"
    "2 10 -20 5\n";

const char kTrace[] =
    "Please input data file name:\n"
    "Please input result file name:\n"
    "R(  2,  1)=  1\n"
    "R(  2,  2)=  2\n"
    "R(  2,  3)=  3\n"
    "N=  3\n"
    "A(  1)=  1  A(  2)=  3  A(  3)=  6  A(\n"
    "   MAX=  3\n"
    "   KM(I,J)=(  1)\n"
    "   .3984E+03   .4512E+03  -.1200E+03  -.3984E+03  -.4512E+03  -.1200E+03\n"
    "   .4512E+03   .6616E+03   .9000E+02  -.4512E+03  -.6616E+03   .9000E+02\n"
    "  -.1200E+03   .9000E+02   .5000E+03   .1200E+03  -.9000E+02   .2500E+03\n"
    "  -.3984E+03  -.4512E+03   .1200E+03   .3984E+03   .4512E+03   .1200E+03\n"
    "  -.4512E+03  -.6616E+03  -.9000E+02   .4512E+03   .6616E+03  -.9000E+02\n"
    "  -.1200E+03   .9000E+02   .2500E+03   .1200E+03  -.9000E+02   .5000E+03\n"
    "   KM(I,J)=(  2)\n"
    "   .1000E+04   .0000E+00   .0000E+00  -.1000E+04   .0000E+00   .0000E+00\n"
    "   .0000E+00   .6000E+02   .1500E+03   .0000E+00  -.6000E+02   .1500E+03\n"
    "   .0000E+00   .1500E+03   .5000E+03   .0000E+00  -.1500E+03   .2500E+03\n"
    "  -.1000E+04   .0000E+00   .0000E+00   .1000E+04   .0000E+00   .0000E+00\n"
    "   .0000E+00  -.6000E+02  -.1500E+03   .0000E+00   .6000E+02  -.1500E+03\n"
    "   .0000E+00   .1500E+03   .2500E+03   .0000E+00  -.1500E+03   .5000E+03\n"
    "K(N)=\n"
    "   .1398E+04   .4512E+03   .7216E+03   .1200E+03   .6000E+02\n"
    "   .1000E+04\n"
    "P1(I,J)=\n"
    " 2.0   10.0000  -20.0000    5.0000\n"
    "      I       NX             NY             NF\n"
    "\n"
    "      1    .0000E+00    .0000E+00    .0000E+00\n"
    "      2    .1979E-01   -.4051E-01    .5056E-02\n"
    "      3    .0000E+00    .0000E+00    .0000E+00\n";

TEST(Trace, TwoMembersOneInclined) {
  const Outcome out = run_frame({{"T.DAT", crlf(kData)}}, "T.DAT\r\nT.OUT\r\n");
  EXPECT_EQ(out.status, 0);
  const std::string expected = crlf(kTrace);
  EXPECT_EQ(out.console.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace pframe_test
