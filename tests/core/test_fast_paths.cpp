// Every instruction-set path of the array kernels against the rule one element
// at a time (the plain path, whose results the kernel tests pin down case by
// case), bit for bit, on seeded random inputs full of the cases where a vector form
// could go wrong: whole numbers, the borders, one pixel outside, far outside,
// NaN, +-Inf, -0.0, NaN and infinite elements, and counts that leave a tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bits.h"
#include "kernel_paths.h"
#include "kernels.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace edgekit {
namespace {

// Each path through the dispatch, plus the default entry points.
const int defaultEntry = kernelPathCount;

class FastPath : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() != defaultEntry && !kernelPathAvailable(static_cast<KernelPath>(GetParam()))) {
      GTEST_SKIP() << "this build or processor has no " << pathName() << " path";
    }
  }
  std::string pathName() const {
    return GetParam() == defaultEntry ? "default"
                                      : kernelPathName(static_cast<KernelPath>(GetParam()));
  }
  void sample(MatrixView image, const double *x, const double *y, std::int32_t count,
              double *samples) const {
    sample(imageOf(image), x, y, count, samples);
  }
  void sample(ImageView image, const double *x, const double *y, std::int32_t count,
              double *samples) const {
    if (GetParam() == defaultEntry) {
      sampleBilinearPoints(image, x, y, count, samples);
    } else {
      sampleBilinearPointsOn(static_cast<KernelPath>(GetParam()), image, x, y, count, samples);
    }
  }
  void clamp(MatrixView x, const double *y, double upperX, double upperY, double *clampedX,
             double *clampedY) const {
    if (GetParam() == defaultEntry) {
      clampCoordinateArrays(x, y, upperX, upperY, clampedX, clampedY);
    } else {
      clampCoordinateArraysOn(static_cast<KernelPath>(GetParam()), x, y, upperX, upperY, clampedX,
                              clampedY);
    }
  }
  double profile(MatrixView x, const double *y, const double *p, const double *r, MatrixView image,
                 double *picks, double *positions = nullptr, double *strengths = nullptr) const {
    return profile(x, y, p, r, imageOf(image), picks, positions, strengths);
  }
  double profile(MatrixView x, const double *y, const double *p, const double *r, ImageView image,
                 double *picks, double *positions = nullptr, double *strengths = nullptr) const {
    if (GetParam() == defaultEntry) {
      return profileEdgeCost(x, y, p, r, image, picks, positions, strengths);
    }
    return profileEdgeCostOn(static_cast<KernelPath>(GetParam()), x, y, p, r, image, picks,
                             positions, strengths);
  }
  // Samples the points on this path and checks them against the plain rule on
  // the image read as doubles, bit for bit; the output starts as a NaN that no
  // rule gives, one element past the end included, so that an unwritten
  // sample or one written past the last shows.
  void expectPlainSamples(ImageView image, MatrixView asDouble, const std::vector<double> &x,
                          const std::vector<double> &y, const std::string &what) const;
  void expectPlainSamples(MatrixView image, const std::vector<double> &x,
                          const std::vector<double> &y, const std::string &what) const {
    expectPlainSamples(imageOf(image), image, x, y, what);
  }
};

// Elements: mostly ordinary values, with -0.0, NaN (two payloads, either
// sign) and both infinities mixed in, so NaN propagation and the sign of
// zero show in the results.
std::vector<double> randomElements(std::mt19937_64 &random, std::int64_t count, bool special) {
  std::uniform_real_distribution<double> value(-4.0, 4.0);
  const double specials[] = {-0.0, NaN, -NaN, fromBits(0x7ff8000000000abcu), Inf, -Inf, 0.0};
  std::vector<double> elements(count);
  for (double &element : elements) {
    element = value(random);
    if (special && random() % 16 == 0) {
      element = specials[random() % 7];
    }
  }
  return elements;
}

// One coordinate for an axis of `size` pixels, drawn from a mix of kinds.
double randomCoordinate(std::mt19937_64 &random, std::int32_t size) {
  const double n = size;
  std::uniform_real_distribution<double> inside(1.0, n);
  std::uniform_real_distribution<double> nearby(-1.5, n + 1.5);
  std::uniform_int_distribution<int> whole(-1, size + 2);
  const double edges[] = {
      0.0,         -0.0,        1.0,        n,      n + 1,   1 + 0x1p-52, n - 0x1p-52, 1 - 0x1p-53,
      n + 0x1p-50, 0x1p-1074,   -0x1p-1074, 0.5,    n + 0.5, -0.5,        -1.0,        n + 2,
      NaN,         -NaN,        Inf,        -Inf,   1e300,   -1e300,      0x1p31,      0x1p31 - 0.5,
      -0x1p31,     -0x1p31 - 1, 0x1p52 + 1, 0x1p53, 0x1p63,  -0x1p63,
  };
  switch (random() % 8) {
    case 0:
    case 1:
    case 2:
      return inside(random);
    case 3:
      return nearby(random);
    case 4:
    case 5:
      return whole(random);
    case 6:
      return edges[random() % (sizeof edges / sizeof edges[0])];
    default: {
      // Whole plus a small dyadic fraction: exact weights, equal neighbours.
      return whole(random) + (random() % 4) * 0.25;
    }
  }
}

// An image of one element class, as that class holds it and converted to
// double, with each class's extremes mixed in (and for singles NaN, a
// signalling NaN, infinities, -0 and subnormals).
struct TypedImage {
  ImageClass elements;
  std::vector<unsigned char> bytes;
  std::vector<double> asDouble;
  ImageView view(std::int32_t rows, std::int32_t cols) const {
    return columnMajorImage(rows, cols, bytes.data(), elements);
  }
};

template <class Element>
Element randomElement(std::mt19937_64 &random) {
  using Limits = std::numeric_limits<Element>;
  if constexpr (std::is_floating_point_v<Element>) {
    const Element specials[] = {Limits::quiet_NaN(),  -Limits::quiet_NaN(), Limits::infinity(),
                                -Limits::infinity(),  Element(-0.0),        Limits::min(),
                                Limits::denorm_min(), Limits::max(),        -Limits::max()};
    if (random() % 8 == 0) {
      return specials[random() % 9];
    }
    if (sizeof(Element) == sizeof(std::uint32_t) && random() % 64 == 0) {
      const std::uint32_t signalling = 0x7fa00123u;  // keeps its payload when quieted
      Element value = 0;
      std::memcpy(&value, &signalling, sizeof signalling);
      return value;
    }
    return static_cast<Element>(std::uniform_real_distribution<double>(-4.0, 4.0)(random));
  } else {
    const Element specials[] = {Limits::min(), Limits::max(), Element(0), Element(1)};
    if (random() % 8 == 0) {
      return specials[random() % 4];
    }
    return static_cast<Element>(random());
  }
}

TypedImage randomTypedImage(std::mt19937_64 &random, ImageClass elements, std::size_t count) {
  TypedImage image{elements, {}, std::vector<double>(count)};
  withElementType(elements, [&](auto zero) {
    using Element = decltype(zero);
    image.bytes.resize(count * sizeof(Element));
    for (std::size_t k = 0; k < count; ++k) {
      const Element element = randomElement<Element>(random);
      std::memcpy(image.bytes.data() + k * sizeof(Element), &element, sizeof element);
      image.asDouble[k] = static_cast<double>(element);
    }
  });
  return image;
}

void expectSameBits(const std::vector<double> &expected, const double *actual,
                    const std::vector<double> &x, const std::vector<double> &y,
                    const std::string &what) {
  int reported = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (bitsOf(expected[k]) != bitsOf(actual[k]) && reported++ < 5) {
      ADD_FAILURE() << what << ": point " << k << " (" << x[k] << ", " << y[k] << "): expected "
                    << expected[k] << " bits " << std::hex << bitsOf(expected[k]) << ", got "
                    << actual[k] << " bits " << bitsOf(actual[k]);
    }
  }
}

void FastPath::expectPlainSamples(ImageView image, MatrixView asDouble,
                                  const std::vector<double> &x, const std::vector<double> &y,
                                  const std::string &what) const {
  const std::int32_t count = static_cast<std::int32_t>(x.size());
  std::vector<double> expected(count);
  sampleBilinearPointsOn(kernelPathPlain, asDouble, x.data(), y.data(), count, expected.data());
  std::vector<double> actual(count + 1, fromBits(0x7ff4000000000bad));
  sample(image, x.data(), y.data(), count, actual.data());
  expectSameBits(expected, actual.data(), x, y, what);
  EXPECT_EQ(bitsOf(actual[count]), 0x7ff4000000000badu) << what << ": wrote past the last sample";
}

struct ImageShape {
  std::int32_t rows, cols;
};

// Points drawn one by one with randomCoordinate, each x before its y.
void randomPoints(std::mt19937_64 &random, ImageShape shape, std::int32_t count,
                  std::vector<double> &x, std::vector<double> &y) {
  x.resize(count);
  y.resize(count);
  for (std::int32_t k = 0; k < count; ++k) {
    x[k] = randomCoordinate(random, shape.cols);
    y[k] = randomCoordinate(random, shape.rows);
  }
}

const ImageShape imageShapes[] = {{1, 1}, {1, 3}, {3, 1}, {2, 2}, {7, 5}, {64, 33}, {5, 300}};

TEST_P(FastPath, SamplesMatchThePlainRule) {
  std::mt19937_64 random(20240501);
  for (const ImageShape shape : imageShapes) {
    for (const bool special : {false, true}) {
      const std::vector<double> elements =
          randomElements(random, std::int64_t{shape.rows} * shape.cols, special);
      const MatrixView image = {shape.rows, shape.cols, elements.data()};
      // Counts that leave every possible tail after groups of 2, 4 or 8.
      for (const std::int32_t count : {0, 1, 2, 3, 5, 7, 8, 9, 15, 2003}) {
        std::vector<double> x, y;
        randomPoints(random, shape, count, x, y);
        expectPlainSamples(image, x, y,
                           pathName() + " on " + std::to_string(shape.rows) + "x" +
                               std::to_string(shape.cols) + ", " + std::to_string(count) +
                               " points");
      }
    }
  }
}

#if EDGEKIT_HAVE_X86_64_PATHS
// Calls whose image and points outgrow the last-level cache prefetch every
// point's lines a few points ahead; here every call does. The prefetch positions come from the
// same coordinates as the samples (NaN, huge, outside), and the loop must read
// no coordinate past the last: counts around either distance (32 where the
// points jump about, as on the larger shapes, 64 where they walk) plus a step.
TEST_P(FastPath, EveryPointPrefetchKeepsTheBits) {
  struct EveryImagePrefetches {
    EveryImagePrefetches() { setEveryPointPrefetchBytes(1); }
    ~EveryImagePrefetches() { setEveryPointPrefetchBytes(-1); }
  } everyImage;
  std::mt19937_64 random(20270104);
  for (const ImageShape shape : imageShapes) {
    const std::vector<double> elements =
        randomElements(random, std::int64_t{shape.rows} * shape.cols, true);
    const MatrixView image = {shape.rows, shape.cols, elements.data()};
    for (const std::int32_t count : {7, 33, 39, 40, 41, 47, 65, 67, 68, 69, 71, 72, 73, 79, 2003}) {
      std::vector<double> x, y;
      randomPoints(random, shape, count, x, y);
      expectPlainSamples(image, x, y,
                         pathName() + " prefetching on " + std::to_string(shape.rows) + "x" +
                             std::to_string(shape.cols) + ", " + std::to_string(count) + " points");
    }
  }
}
#endif

// Points that jump about an image beyond the L2 cache take the far prefetch,
// a point's columns 2048 points ahead: counts around the distance plus a
// step, on random elements with the special values among them. With lines
// enough to outgrow the L2 twice (the last count), AVX2 prefetches every
// point's instead.
TEST_P(FastPath, FarPrefetchKeepsTheBits) {
  std::mt19937_64 random(20270105);
  const ImageShape shape = {600, 401};  // 1.9 MB of doubles
  const std::vector<double> elements =
      randomElements(random, std::int64_t{shape.rows} * shape.cols, true);
  const MatrixView image = {shape.rows, shape.cols, elements.data()};
  for (const std::int32_t count : {2049, 2055, 2056, 2057, 2065, 5003, 20011}) {
    std::vector<double> x, y;
    randomPoints(random, shape, count, x, y);
    expectPlainSamples(image, x, y, pathName() + ", " + std::to_string(count) + " random points");
  }
}

TEST_P(FastPath, EmptyImageSamplesZero) {
  const double x[] = {0.0, 1.0, 0.5, NaN, 1.5};
  const double y[] = {0.0, 1.0, 0.5, 1.0, 0.5};
  for (const MatrixView image :
       {MatrixView{0, 0, nullptr}, MatrixView{0, 3, nullptr}, MatrixView{3, 0, nullptr}}) {
    double samples[5] = {1, 1, 1, 1, 1};
    sample(image, x, y, 5, samples);
    for (const double s : samples) {
      EXPECT_EQ(bitsOf(s), bitsOf(0.0)) << pathName();
    }
  }
}

#if defined(__linux__)
// A dense grid in quarter steps from 0 to one pixel past the image, column by
// column, tilted by `slant`; one point in `oneIn` is followed by a random one
// (insert) or has its x replaced by one.
void gridPoints(std::mt19937_64 &random, ImageShape shape, double slant, unsigned oneIn,
                bool insert, std::vector<double> &x, std::vector<double> &y) {
  x.clear();
  y.clear();
  for (double column = 0.0; column <= shape.cols + 1.0; column += 0.25) {
    for (double row = 0.0; row <= shape.rows + 1.0; row += 0.25) {
      x.push_back(column + slant * row);
      y.push_back(row - slant * column);
      if (random() % oneIn == 0) {
        if (insert) {
          x.push_back(randomCoordinate(random, shape.cols));
          y.push_back(randomCoordinate(random, shape.rows));
        } else {
          x.back() = randomCoordinate(random, shape.cols);
        }
      }
    }
  }
}

// An image laid against an unreadable page on one side: any read outside it,
// even one whose value a mask later drops, stops the test with a fault.
struct GuardedImage {
  char *mapping = nullptr;
  std::size_t length = 0;
  double *data = nullptr;
  char *bytes = nullptr;  // where data starts, for images of other classes
};

GuardedImage guardedImage(std::size_t elements, bool againstEnd,
                          std::size_t elementSize = sizeof(double)) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = elements * elementSize;
  const std::size_t bodyPages = (bytes + page - 1) / page;
  GuardedImage guarded;
  guarded.length = (bodyPages + 2) * page;
  void *mapping =
      mmap(nullptr, guarded.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    return guarded;
  }
  guarded.mapping = static_cast<char *>(mapping);
  mprotect(guarded.mapping, page, PROT_NONE);
  mprotect(guarded.mapping + (bodyPages + 1) * page, page, PROT_NONE);
  char *body = guarded.mapping + page;
  guarded.bytes = againstEnd ? body + bodyPages * page - bytes : body;
  guarded.data = reinterpret_cast<double *>(guarded.bytes);
  return guarded;
}

TEST_P(FastPath, ReadsNothingOutsideTheImage) {
  std::mt19937_64 random(7);
  for (const ImageShape shape : {ImageShape{1, 1}, ImageShape{3, 4}, ImageShape{16, 16}}) {
    for (const bool againstEnd : {false, true}) {
      const std::size_t elements = static_cast<std::size_t>(shape.rows) * shape.cols;
      GuardedImage guarded = guardedImage(elements, againstEnd);
      ASSERT_NE(guarded.mapping, nullptr);
      const std::vector<double> values = randomElements(random, elements, true);
      std::copy(values.begin(), values.end(), guarded.data);
      const MatrixView image = {shape.rows, shape.cols, guarded.data};
      std::vector<double> x, y;
      randomPoints(random, shape, 4001, x, y);
      expectPlainSamples(image, x, y, pathName() + " on a guarded image");
      munmap(guarded.mapping, guarded.length);
    }
  }
}

// Long runs of points inside the image, as a dense grid gives them, so that
// the vector paths' whole groups take their all-inside form, against an image
// whose last element ends a readable page: quarter steps land on whole rows
// and columns (the second neighbour dropped), the last row and column, and
// one pixel outside; now and then a NaN, infinite or far coordinate breaks a
// group.
TEST_P(FastPath, DenseRunsMatchThePlainRule) {
  std::mt19937_64 random(31);
  for (const ImageShape shape : {ImageShape{2, 2}, ImageShape{3, 5}, ImageShape{17, 9},
                                 ImageShape{64, 33}, ImageShape{1, 40}}) {
    const std::size_t elements = static_cast<std::size_t>(shape.rows) * shape.cols;
    GuardedImage guarded = guardedImage(elements, true);
    ASSERT_NE(guarded.mapping, nullptr);
    const std::vector<double> values = randomElements(random, elements, true);
    std::copy(values.begin(), values.end(), guarded.data);
    const MatrixView image = {shape.rows, shape.cols, guarded.data};
    for (const double slant : {0.0, 0.0137}) {
      std::vector<double> x, y;
      gridPoints(random, shape, slant, 50, false, x, y);
      expectPlainSamples(image, x, y,
                         pathName() + " dense on " + std::to_string(shape.rows) + "x" +
                             std::to_string(shape.cols));
    }
    munmap(guarded.mapping, guarded.length);
  }
}
// Images of one-byte and four-byte elements against an unreadable page: the
// last element of the image is the last byte that may be read, on dense runs
// of inside points (the pair loads) and on points anywhere.
TEST_P(FastPath, NarrowImagesReadNothingOutside) {
  std::mt19937_64 random(61);
  for (const ImageClass elements : {imageUint8, imageSingle, imageInt8, imageUint16}) {
    for (const ImageShape shape : {ImageShape{1, 1}, ImageShape{3, 5}, ImageShape{17, 9}}) {
      const std::size_t count = static_cast<std::size_t>(shape.rows) * shape.cols;
      const TypedImage image = randomTypedImage(random, elements, count);
      GuardedImage guarded = guardedImage(count, true, image.bytes.size() / count);
      ASSERT_NE(guarded.mapping, nullptr);
      std::memcpy(guarded.bytes, image.bytes.data(), image.bytes.size());
      std::vector<double> x, y;
      gridPoints(random, shape, 0.0, 8, true, x, y);
      expectPlainSamples(columnMajorImage(shape.rows, shape.cols, guarded.bytes, elements),
                         MatrixView{shape.rows, shape.cols, image.asDouble.data()}, x, y,
                         pathName() + ", class " + std::to_string(elements) + " against a guard");
      munmap(guarded.mapping, guarded.length);
    }
  }
}

// An image stored with strides in elements: the same samples as its
// column-major form, bit for bit, on dense runs (the pair loads where the
// row stride is 1) and on points anywhere. The elements between the image's
// own are NaN, so a read of one shows in the samples, and the last element
// ends a readable page.
TEST_P(FastPath, StridedImagesSampleAsTheirColumnMajorForm) {
  struct Layout {
    const char *name;
    std::int32_t rowStride(ImageShape s) const {
      return rowsFirst ? (s.cols + pad) * (1 + spread) : 1 + spread;
    }
    std::int32_t columnStride(ImageShape s) const {
      return rowsFirst ? 1 + spread : (s.rows + pad) * (1 + spread);
    }
    bool rowsFirst;
    std::int32_t pad, spread;
  };
  const Layout layouts[] = {{"row-major", true, 0, 0},
                            {"row-major with padded rows", true, 3, 0},
                            {"column-major with padded columns", false, 2, 0},
                            {"every other element, columns first", false, 0, 1},
                            {"every other element, rows first", true, 1, 1}};
  std::mt19937_64 random(20270104);
  for (const ImageClass elements : {imageDouble, imageSingle, imageUint8, imageInt16}) {
    for (const ImageShape shape : {ImageShape{1, 1}, ImageShape{2, 2}, ImageShape{7, 5},
                                   ImageShape{17, 9}, ImageShape{1, 40}, ImageShape{40, 1}}) {
      const std::size_t count = static_cast<std::size_t>(shape.rows) * shape.cols;
      const TypedImage image = randomTypedImage(random, elements, count);
      const std::size_t size = image.bytes.size() / count;
      const MatrixView asDouble = {shape.rows, shape.cols, image.asDouble.data()};
      for (const Layout &layout : layouts) {
        const std::int32_t rowStride = layout.rowStride(shape);
        const std::int32_t columnStride = layout.columnStride(shape);
        const std::size_t span = static_cast<std::size_t>(shape.rows - 1) * rowStride +
                                 static_cast<std::size_t>(shape.cols - 1) * columnStride + 1;
        GuardedImage guarded = guardedImage(span, true, size);
        ASSERT_NE(guarded.mapping, nullptr);
        // NaN for the floating classes, the largest element for the others.
        std::memset(guarded.bytes, 0xff, span * size);
        for (std::int32_t c = 0; c < shape.cols; ++c) {
          for (std::int32_t r = 0; r < shape.rows; ++r) {
            std::memcpy(guarded.bytes + (r * rowStride + c * columnStride) * size,
                        image.bytes.data() + (r + c * shape.rows) * size, size);
          }
        }
        const ImageView strided = {shape.rows, shape.cols, guarded.bytes,
                                   elements,   rowStride,  columnStride};
        const std::string what = pathName() + ", class " + std::to_string(elements) + ", " +
                                 layout.name + " " + std::to_string(shape.rows) + "x" +
                                 std::to_string(shape.cols);
        std::vector<double> x, y;
        gridPoints(random, shape, 0.0, 8, true, x, y);
        expectPlainSamples(strided, asDouble, x, y, what + ", dense");
        randomPoints(random, shape, 2003, x, y);
        expectPlainSamples(strided, asDouble, x, y, what + ", anywhere");
        munmap(guarded.mapping, guarded.length);
      }
    }
  }
}
#endif

// Every element class on every path: each sample and each profile cost is the
// plain rule's on the image converted to double, bit for bit.
TEST_P(FastPath, EveryImageClassSamplesAsItsDoubleImage) {
  std::mt19937_64 random(20261218);
  for (int elements = imageDouble; elements < imageClassCount; ++elements) {
    for (const ImageShape shape : imageShapes) {
      const TypedImage image = randomTypedImage(random, static_cast<ImageClass>(elements),
                                                std::size_t(shape.rows) * shape.cols);
      const MatrixView asDouble = {shape.rows, shape.cols, image.asDouble.data()};
      for (const std::int32_t count : {1, 3, 8, 9, 2003}) {
        std::vector<double> x, y;
        randomPoints(random, shape, count, x, y);
        expectPlainSamples(image.view(shape.rows, shape.cols), asDouble, x, y,
                           pathName() + ", class " + std::to_string(elements) + " on " +
                               std::to_string(shape.rows) + "x" + std::to_string(shape.cols));
      }
      // Profiles across the image, some points outside.
      const std::int32_t m = 1 + static_cast<std::int32_t>(random() % maxProfiles);
      const std::int32_t n = 7 + static_cast<std::int32_t>(random() % 45);
      std::vector<double> px(m * n), py(m * n), p(n);
      for (std::int32_t k = 0; k < m * n; ++k) {
        px[k] = randomCoordinate(random, shape.cols);
        py[k] = randomCoordinate(random, shape.rows);
      }
      for (std::int32_t i = 0; i < n; ++i) {
        p[i] = i + 0.5;
      }
      const double ref[] = {2.25};
      double expectedPicks[maxProfiles] = {}, picks[maxProfiles] = {};
      const MatrixView xView = {m, n, px.data()};
      const double expectedCost = profileEdgeCostOn(kernelPathPlain, xView, py.data(), p.data(),
                                                    ref, asDouble, expectedPicks);
      const double cost =
          profile(xView, py.data(), p.data(), ref, image.view(shape.rows, shape.cols), picks);
      EXPECT_EQ(bitsOf(cost), bitsOf(expectedCost)) << pathName() << ", class " << elements;
      for (int q = 0; q < maxProfiles; ++q) {
        EXPECT_EQ(bitsOf(picks[q]), bitsOf(expectedPicks[q])) << pathName() << ", pick " << q;
      }
    }
  }
}

TEST_P(FastPath, ClampMatchesThePlainRule) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> spread(-3.0, 12.0);
  const double bounds[] = {7.5, 1.0, 0.0, 0.5, -Inf, Inf, NaN, -0.0, 3.0};
  const double specials[] = {NaN, -NaN, Inf, -Inf, -0.0, 0.0, 1.0, 7.5, 0.5, 3.0, 1 - 0x1p-53};
  // Large counts too, where a path may switch to streaming stores; the
  // outputs start at every alignment modulo 32 bytes.
  for (const std::int32_t count : {1, 2, 3, 4, 5, 9, 33, 1000, 600001}) {
    std::vector<double> x(count), y(count);
    for (std::int32_t k = 0; k < count; ++k) {
      x[k] = random() % 4 == 0 ? specials[random() % 11] : spread(random);
      y[k] = random() % 4 == 0 ? specials[random() % 11] : spread(random);
    }
    for (const double upperX : bounds) {
      const double upperY = bounds[random() % 9];
      const int offset = static_cast<int>(random() % 4);
      std::vector<double> expectedX(count), expectedY(count);
      std::vector<double> outX(count + 4, 42.0), outY(count + 4, 42.0);
      const MatrixView xView = {1, count, x.data()};
      clampCoordinateArraysOn(kernelPathPlain, xView, y.data(), upperX, upperY, expectedX.data(),
                              expectedY.data());
      clamp(xView, y.data(), upperX, upperY, outX.data() + offset, outY.data() + offset);
      const std::string what = pathName() + " clamp, bounds " + std::to_string(upperX) + " " +
                               std::to_string(upperY) + ", " + std::to_string(count) + " values";
      expectSameBits(expectedX, outX.data() + offset, x, y, what + ", X");
      expectSameBits(expectedY, outY.data() + offset, y, x, what + ", Y");
      EXPECT_EQ(outX[count + offset], 42.0) << what << ": wrote past X's end";
      EXPECT_EQ(outY[count + offset], 42.0) << what << ": wrote past Y's end";
      if (offset > 0) {
        EXPECT_EQ(outX[offset - 1], 42.0) << what << ": wrote before X's start";
      }
    }
  }
}

TEST_P(FastPath, ClampWithoutYLeavesYAlone) {
  const double x[] = {0.0, 2.0, 9.0, NaN, 5.0};
  double outX[5];
  clamp(MatrixView{5, 1, x}, nullptr, 4.0, 4.0, outX, nullptr);
  const double expected[] = {1.0, 2.0, 4.0, NaN, 4.0};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(bitsOf(outX[k]), bitsOf(expected[k])) << pathName() << " at " << k;
  }
}

TEST_P(FastPath, ProfileCostMatchesThePlainRule) {
  // A soft vertical edge, with a few NaN and infinite elements in some runs.
  std::mt19937_64 random(4242);
  const std::int32_t rows = 40, cols = 50;
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  for (int run = 0; run < 60; ++run) {
    std::vector<double> image(rows * cols);
    for (std::int32_t c = 0; c < cols; ++c) {
      for (std::int32_t r = 0; r < rows; ++r) {
        image[r + c * rows] = std::tanh((c - 25.0) / 3.0) + noise(random);
      }
    }
    if (run % 3 == 0) {
      for (int k = 0; k < 6; ++k) {
        image[random() % image.size()] = k % 2 ? NaN : Inf;
      }
    }
    const MatrixView imageView = {rows, cols, image.data()};
    // Up to three blocks of maxProfiles and a part.
    const std::int32_t m = static_cast<std::int32_t>(random() % (3 * maxProfiles + 4));
    const std::int32_t n = static_cast<std::int32_t>(random() % (maxProfileSamples + 1));
    std::vector<double> x(m * n), y(m * n), p(maxProfileSamples);
    for (std::int32_t q = 0; q < m; ++q) {
      const double row = 1 + (random() % (rows * 4)) / 4.0;
      const double start = 1 + (random() % 40) * 0.3;
      for (std::int32_t j = 0; j < n; ++j) {
        x[q + j * m] = start + j * 0.7;
        y[q + j * m] = row + j * 0.01;
        if (random() % 25 == 0) {
          x[q + j * m] = randomCoordinate(random, cols);
        }
      }
    }
    for (std::int32_t i = 0; i < maxProfileSamples; ++i) {
      p[i] = 10.0 * i + 0.5;
    }
    const double ref[] = {static_cast<double>(random() % 300) / 8.0};
    // Slots the caller left non-zero show whether a profile without an edge
    // leaves its slot alone, and that no slot past the profiles is written.
    const std::size_t slots = m > maxProfiles ? m : maxProfiles;
    std::vector<double> expectedPicks(slots), picks(slots);
    std::vector<double> expectedPositions(slots), positions(slots);
    std::vector<double> expectedStrengths(slots), strengths(slots);
    if (run % 2 == 1) {
      for (std::size_t q = 0; q < slots; ++q) {
        expectedPicks[q] = picks[q] = -1.0 - q;
        expectedPositions[q] = positions[q] = -2.0 - q;
        expectedStrengths[q] = strengths[q] = -3.0 - q;
      }
    }
    const MatrixView xView = {m, n, x.data()};
    const double expectedCost =
        profileEdgeCostOn(kernelPathPlain, xView, y.data(), p.data(), ref, imageView,
                          expectedPicks.data(), expectedPositions.data(), expectedStrengths.data());
    const double cost = profile(xView, y.data(), p.data(), ref, imageView, picks.data(),
                                positions.data(), strengths.data());
    const std::string what = pathName() + " run " + std::to_string(run) + " (" + std::to_string(m) +
                             " x " + std::to_string(n) + ")";
    EXPECT_EQ(bitsOf(cost), bitsOf(expectedCost)) << what;
    for (std::size_t q = 0; q < slots; ++q) {
      EXPECT_EQ(bitsOf(picks[q]), bitsOf(expectedPicks[q])) << what << ", pick " << q;
      EXPECT_EQ(bitsOf(positions[q]), bitsOf(expectedPositions[q])) << what << ", position " << q;
      EXPECT_EQ(bitsOf(strengths[q]), bitsOf(expectedStrengths[q])) << what << ", strength " << q;
    }
    // The cost alone, with neither picks nor positions asked for: the same
    // cost when the caller's slots start at 0.
    if (run % 2 == 0) {
      EXPECT_EQ(bitsOf(profile(xView, y.data(), p.data(), ref, imageView, nullptr)),
                bitsOf(expectedCost))
          << what << ", cost alone";
    }
  }
}

// The plain rule itself on every class, against the same rule on the image
// converted to double.
TEST(ImageClasses, PlainRuleOnEveryClassIsTheRuleOnItsDoubleImage) {
  std::mt19937_64 random(5);
  for (int elements = imageDouble; elements < imageClassCount; ++elements) {
    const TypedImage image = randomTypedImage(random, static_cast<ImageClass>(elements), 7 * 5);
    const std::int32_t count = 3001;
    std::vector<double> x(count), y(count), expected(count), actual(count);
    for (std::int32_t k = 0; k < count; ++k) {
      x[k] = randomCoordinate(random, 5);
      y[k] = randomCoordinate(random, 7);
      expected[k] = sampleBilinear(MatrixView{7, 5, image.asDouble.data()}, x[k], y[k]);
    }
    sampleBilinearPointsOn(kernelPathPlain, image.view(7, 5), x.data(), y.data(), count,
                           actual.data());
    expectSameBits(expected, actual.data(), x, y, "plain, class " + std::to_string(elements));
  }
}

TEST(KernelDispatch, BestPathIsTheLastAvailable) {
  EXPECT_TRUE(kernelPathAvailable(kernelPathPlain));
  EXPECT_TRUE(kernelPathAvailable(bestKernelPath()));
  for (int path = bestKernelPath() + 1; path < kernelPathCount; ++path) {
    EXPECT_FALSE(kernelPathAvailable(static_cast<KernelPath>(path)))
        << kernelPathName(static_cast<KernelPath>(path));
  }
#if defined(__x86_64__)
  EXPECT_TRUE(kernelPathAvailable(kernelPathSse2));
  EXPECT_EQ(kernelPathAvailable(kernelPathAvx2), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(kernelPathAvailable(kernelPathAvx512Sampling),
            __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f"));
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryPath, FastPath, testing::Range(int{kernelPathSse2}, defaultEntry + 1),
                         [](const testing::TestParamInfo<int> &info) {
                           return std::string(
                               info.param == defaultEntry
                                   ? "default"
                                   : kernelPathName(static_cast<KernelPath>(info.param)));
                         });

}  // namespace
}  // namespace edgekit
