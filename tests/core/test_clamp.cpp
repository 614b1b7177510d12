#include <gtest/gtest.h>

#include <cmath>

#include "bits.h"
#include "kernels.h"

namespace edgekit {
namespace {

TEST(ClampCoordinate, RuleTable) {
  struct Case {
    double value, bound, expected;
  };
  const Case cases[] = {
      {NaN, 5, NaN},   {NaN, NaN, NaN}, {0.5, NaN, 1},    {7, NaN, 7},     {-Inf, 5, 1},
      {0.25, 5, 1},    {1, 5, 1},       {5, 5, 5},        {3.5, 5, 3.5},   {1e300, Inf, 1e300},
      {Inf, Inf, Inf}, {5.5, 5, 5},     {Inf, 5, 5},      {3, 0, 0},       {-Inf, 0, 0},
      {NaN, 0, NaN},   {2, 0.5, 0.5},   {0.25, 0.5, 0.5}, {7, -Inf, -Inf}, {-0.0, 5, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(bitsOf(clampCoordinate(c.value, c.bound)), bitsOf(c.expected))
        << c.value << " into [1, " << c.bound << "]";
  }
}

TEST(ClampCoordinate, SignallingNanPassesUnchanged) {
  // Only compared, never computed with: the bits come through as they are.
  EXPECT_EQ(bitsOf(clampCoordinate(signallingNan, 5)), bitsOf(signallingNan));
}

TEST(ClampCoordinateArrays, ClampsBothArraysWithTheirOwnBounds) {
  const double x[] = {0, 2.5, 9, NaN, -Inf, 4};
  const double y[] = {0, 2.5, 9, NaN, Inf, 1};
  double clampedX[6];
  double clampedY[6];
  clampCoordinateArrays({2, 3, x}, y, 4, 2, clampedX, clampedY);
  const double expectedX[] = {1, 2.5, 4, NaN, 1, 4};
  const double expectedY[] = {1, 2, 2, NaN, 2, 1};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(bitsOf(clampedX[k]), bitsOf(expectedX[k])) << k;
    EXPECT_EQ(bitsOf(clampedY[k]), bitsOf(expectedY[k])) << k;
  }
}

TEST(ClampCoordinateArrays, OneArrayAsBothInputs) {
  const double xy[] = {0.5, 1.5, 2.5, 3.5};
  double clampedX[4];
  double clampedY[4];
  clampCoordinateArrays({1, 4, xy}, xy, 3, 2, clampedX, clampedY);
  const double expectedX[] = {1, 1.5, 2.5, 3};
  const double expectedY[] = {1, 1.5, 2, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(clampedX[k], expectedX[k]);
    EXPECT_EQ(clampedY[k], expectedY[k]);
  }
}

TEST(ClampCoordinateArrays, EmptyOrXOnlyTouchesNothingElse) {
  // Null pointers: any access would crash.
  clampCoordinateArrays({0, 5, nullptr}, nullptr, 1, 1, nullptr, nullptr);
  clampCoordinateArrays({3, 0, nullptr}, nullptr, 1, 1, nullptr, nullptr);
  const double x[] = {0, 5};
  double clampedX[2];
  clampCoordinateArrays({1, 2, x}, nullptr, 3, 3, clampedX, nullptr);
  EXPECT_EQ(clampedX[0], 1);
  EXPECT_EQ(clampedX[1], 3);
}

}  // namespace
}  // namespace edgekit
