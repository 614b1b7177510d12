#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bits.h"
#include "kernels.h"

namespace edgekit {
namespace {

// Rows (1, 2) and (3, 4), column-major.
const double square[] = {1, 3, 2, 4};
const MatrixView square2x2 = {2, 2, square};

TEST(SampleBilinear, FixedCases) {
  const double row3[] = {5, NaN, 7};
  const MatrixView nanInMiddle = {1, 3, row3};
  const double ramp[] = {0, 1};
  const MatrixView ramp1x2 = {1, 2, ramp};
  struct Case {
    const char *what;
    MatrixView image;
    double x, y, expected;
  };
  const Case cases[] = {
      {"centre of 2x2: 0.25 of each", square2x2, 1.5, 1.5, 2.5},
      {"whole x, fractional y", square2x2, 2, 1.25, 2.5},
      {"whole point (1, 2)", square2x2, 1, 2, 3},
      {"whole point (2, 1)", square2x2, 2, 1, 2},
      {"NaN at distance 1 is not read, x = 1", nanInMiddle, 1, 1, 5},
      {"NaN at distance 1 is not read, x = cols", nanInMiddle, 3, 1, 7},
      {"x = 1 + 2^-52 takes column 2", ramp1x2, 1 + 0x1p-52, 1, 0x1p-52},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(bitsOf(sampleBilinear(c.image, c.x, c.y)), bitsOf(c.expected)) << c.what;
  }
  EXPECT_TRUE(std::isnan(sampleBilinear(nanInMiddle, 1.5, 1)));
  EXPECT_TRUE(std::isnan(sampleBilinear(nanInMiddle, 2.5, 1)));
}

TEST(SampleBilinear, WholeNumbersReturnTheElement) {
  // Bit for bit, except that -0.0 becomes +0.0 (the sum starts at +0.0) and
  // a signalling NaN comes out quiet.
  const double elements[] = {-0.0, 1.5, signallingNan, -Inf, 0x1p-1074, -3.25};
  const MatrixView image = {2, 3, elements};
  for (int column = 1; column <= 3; ++column) {
    for (int row = 1; row <= 2; ++row) {
      const double element = elements[(row - 1) + (column - 1) * 2];
      std::uint64_t expected = bitsOf(element);
      if (element == 0.0) {
        expected = bitsOf(0.0);
      } else if (std::isnan(element)) {
        expected |= quietBit;
      }
      EXPECT_EQ(bitsOf(sampleBilinear(image, column, row)), expected)
          << "at (" << column << ", " << row << ")";
    }
  }
}

TEST(SampleBilinear, OneByOneImage) {
  const double element = 42.5;
  EXPECT_EQ(sampleBilinear({1, 1, &element}, 1, 1), 42.5);
}

TEST(SampleBilinear, AffineImageIsReproducedExactlyAtDyadicPoints) {
  // On v = 3 + 5 c - 7 r every weight, product and partial sum is exact at
  // multiples of 1/8, so the sample must equal the affine value itself.
  const int rows = 5;
  const int cols = 6;
  std::vector<double> image(rows * cols);
  for (int c = 1; c <= cols; ++c) {
    for (int r = 1; r <= rows; ++r) {
      image[(r - 1) + (c - 1) * rows] = 3 + 5 * c - 7 * r;
    }
  }
  const MatrixView view = {rows, cols, image.data()};
  for (double x = 1; x <= cols; x += 0.125) {
    for (double y = 1; y <= rows; y += 0.125) {
      ASSERT_EQ(sampleBilinear(view, x, y), 3 + 5 * x - 7 * y) << x << ", " << y;
    }
  }
}

TEST(SampleBilinear, NoElementAtDistanceOneIsEverRead) {
  // Put a NaN in each element in turn, with NaN padding before and after the
  // image, and sample on a grid of whole and fractional points: a point at
  // distance 1 or more from the NaN in x or in y must not see it.
  const int rows = 3;
  const int cols = 4;
  const int pad = rows + 2;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(-10, 10);
  std::vector<double> buffer(pad + rows * cols + pad, NaN);
  for (int k = 0; k < rows * cols; ++k) {
    buffer[pad + k] = uniform(random);
  }
  const MatrixView clean = {rows, cols, buffer.data() + pad};
  const double steps[] = {0, 0.25, 0.5, 0x1p-40};
  for (int poisoned = 0; poisoned < rows * cols; ++poisoned) {
    std::vector<double> copy = buffer;
    copy[pad + poisoned] = NaN;
    const MatrixView image = {rows, cols, copy.data() + pad};
    const int poisonedRow = poisoned % rows + 1;
    const int poisonedColumn = poisoned / rows + 1;
    for (int c = 1; c <= cols; ++c) {
      for (int r = 1; r <= rows; ++r) {
        for (double dx : steps) {
          for (double dy : steps) {
            const double x = c + dx;
            const double y = r + dy;
            if (x > cols || y > rows) {
              continue;
            }
            const bool far = std::fabs(x - poisonedColumn) >= 1 || std::fabs(y - poisonedRow) >= 1;
            const double sample = sampleBilinear(image, x, y);
            if (far) {
              ASSERT_EQ(bitsOf(sample), bitsOf(sampleBilinear(clean, x, y))) << x << ", " << y;
            } else {
              ASSERT_TRUE(std::isnan(sample)) << x << ", " << y;
            }
          }
        }
      }
    }
  }
}

TEST(SampleBilinear, NanAndFarPointsReadNothing) {
  // A null image pointer: any read would crash.
  const MatrixView unreadable = {2, 2, nullptr};
  const double points[][2] = {{NaN, 1},    {1, NaN},    {-Inf, 1},    {1, -Inf}, {Inf, 1},
                              {1, Inf},    {-5, 1.5},   {1.5, 3.5},   {3, 1},    {1e300, 1},
                              {1, -1e300}, {0x1p31, 1}, {-0x1p31, 1}, {-1, -1}};
  for (const auto &p : points) {
    EXPECT_EQ(bitsOf(sampleBilinear(unreadable, p[0], p[1])), bitsOf(0.0)) << p[0] << ", " << p[1];
  }
}

TEST(SampleBilinear, OutsideTheImageNeighboursCountAsZero) {
  // Within one pixel of the border a point blends with a border of zeros,
  // the way a constant-0 border does elsewhere.
  const double element = 8;
  const MatrixView single = {1, 1, &element};
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {{0.5, 1, 4}, {1.5, 1, 4}, {1, 0.25, 2}, {0.5, 0.5, 2}, {1.75, 1.5, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(sampleBilinear(single, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
  // Just below 1 takes column 1 alone, with the matching weight.
  EXPECT_EQ(sampleBilinear(square2x2, 0.75, 1), 0.75 * 1);
  // One pixel beyond the last column nothing is left.
  EXPECT_EQ(bitsOf(sampleBilinear(square2x2, 3, 1.5)), bitsOf(0.0));
}

TEST(SampleBilinearPoints, MatchesOneSampleAtATime) {
  const double x[] = {1, 2, 1.5, NaN, 0.5, 2.25};
  const double y[] = {2, 1, 1.5, 1, 1, 1.75};
  double samples[6];
  sampleBilinearPoints(square2x2, x, y, 6, samples);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(bitsOf(samples[k]), bitsOf(sampleBilinear(square2x2, x[k], y[k]))) << k;
  }
}

}  // namespace
}  // namespace edgekit
