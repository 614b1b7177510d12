// The array kernels at the largest counts a caller may pass, 2^31 - 1 elements,
// on every path: an index or bound such as k + lanes that passes 2^31 there
// reads or writes past an array. The arrays take little real memory: one small
// shared chunk mapped again and again into one reserved range, so that
// elements a chunk apart share storage. The first and the last page of each
// array are private, so the elements there (where the alignment prologue and
// the tail run) are checked one by one, with fence values around the array in
// those pages, and an inaccessible page follows, so a read or write past the
// last page faults. Inputs end exactly at that page.
//
// Built only into the native Linux kernel tests (tests/CMakeLists.txt): each
// test sweeps 2^31 elements, seconds natively but far too long on an emulated
// processor.
#if defined(__linux__) && defined(EDGEKIT_LARGEST_COUNT_TESTS)
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bits.h"
#include "kernels.h"

namespace edgekit {
namespace {

const std::int32_t largestCount = INT32_MAX;
// 8 MiB of storage behind each 16 GiB array: small enough to stay mostly in
// the caches, and 2048 mappings, far below the kernel's limit per process.
const std::size_t chunkBytes = std::size_t{8} << 20;
// A NaN that no kernel returns for these inputs.
const double fence = fromBits(0x7ff8dead0000beefULL);

class RepeatedDoubles {
 public:
  // Room for count doubles that end up to maxGap bytes before the
  // inaccessible page; place() puts them there.
  RepeatedDoubles(std::int64_t count, std::size_t maxGap = 0)
      : count_(count), page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
    span_ = (bytes + maxGap + page_ - 1) / page_ * page_;
    if (maxGap >= page_ || span_ < 4 * page_) {
      return;
    }
    void *reserved =
        mmap(nullptr, span_ + page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
      return;
    }
    base_ = static_cast<char *>(reserved);
    fd_ = memfd_create("edgekit-largest-counts", 0);
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(chunkBytes)) != 0) {
      return;
    }
    // Populated at once: a fault for each of the four million pages would
    // take longer than the kernels themselves.
    const int rw = PROT_READ | PROT_WRITE;
    const int fixed = MAP_FIXED | MAP_POPULATE;
    for (std::size_t at = sharedFrom(); at < sharedTo(); at += chunkBytes) {
      const std::size_t length = sharedTo() - at < chunkBytes ? sharedTo() - at : chunkBytes;
      if (mmap(base_ + at, length, rw, MAP_SHARED | fixed, fd_, 0) == MAP_FAILED) {
        return;
      }
    }
    if (mmap(base_, sharedFrom(), rw, MAP_PRIVATE | MAP_ANONYMOUS | fixed, -1, 0) == MAP_FAILED ||
        mmap(base_ + sharedTo(), page_, rw, MAP_PRIVATE | MAP_ANONYMOUS | fixed, -1, 0) ==
            MAP_FAILED) {
      return;
    }
    ready_ = true;
  }
  ~RepeatedDoubles() {
    if (base_ != nullptr) {
      munmap(base_, span_ + page_);
    }
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  RepeatedDoubles(const RepeatedDoubles &) = delete;
  RepeatedDoubles &operator=(const RepeatedDoubles &) = delete;

  bool ready() const { return ready_; }

  // Every element set to value, the last gap bytes before the inaccessible
  // page (at most maxGap) and the bytes before the first element to the fence.
  double *place(std::size_t gap, double value) {
    gap_ = gap;
    fillDoubles(0, first(), fence);
    fillDoubles(first(), chunkEnd(), value);
    fillDoubles(sharedTo(), end(), value);
    fillDoubles(end(), span_, fence);
    return reinterpret_cast<double *>(base_ + first());
  }

  // Every element holds value, bit for bit, and every fence is intact.
  testing::AssertionResult holdsOnly(double value) const {
    const struct {
      const char *what;
      std::size_t from, to;
      double expected;
    } parts[] = {
        {"the fence before the first element", 0, first(), fence},
        {"the first pages of elements", first(), sharedFrom(), value},
        {"the shared storage of the elements", sharedFrom(), chunkEnd(), value},
        {"the last page of elements", sharedTo(), end(), value},
        {"the fence after the last element", end(), span_, fence},
    };
    for (const auto &part : parts) {
      for (std::size_t at = part.from; at < part.to; at += sizeof(double)) {
        double held;
        std::memcpy(&held, base_ + at, sizeof held);
        if (bitsOf(held) != bitsOf(part.expected)) {
          return testing::AssertionFailure()
                 << part.what << " holds " << held << " at byte " << at - first()
                 << " from the start, expected " << part.expected;
        }
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  // Two private pages first, so that the first element lies in them whatever
  // the gap, and one last; the chunk's mappings in between.
  std::size_t sharedFrom() const { return 2 * page_; }
  std::size_t sharedTo() const { return span_ - page_; }
  // The end of the first mapping of the chunk, which holds all its storage.
  std::size_t chunkEnd() const {
    return sharedTo() - sharedFrom() < chunkBytes ? sharedTo() : sharedFrom() + chunkBytes;
  }
  std::size_t end() const { return span_ - gap_; }
  std::size_t first() const { return end() - static_cast<std::size_t>(count_) * sizeof(double); }

  void fillDoubles(std::size_t from, std::size_t to, double value) {
    for (std::size_t at = from; at < to; at += sizeof value) {
      std::memcpy(base_ + at, &value, sizeof value);
    }
  }

  std::int64_t count_;
  std::size_t page_;
  std::size_t span_ = 0;
  std::size_t gap_ = 0;
  char *base_ = nullptr;
  int fd_ = -1;
  bool ready_ = false;
};

// Outputs that end 0, 8, 16 and 24 bytes before the inaccessible page: with
// 2^31 - 1 doubles they start 8, 0, 24 and 16 bytes past a 32-byte boundary,
// so that the alignment prologue takes each of its lengths, up to four.
const std::size_t outputGaps[] = {0, 8, 16, 24};
const std::size_t largestGap = 24;

#if defined(__SANITIZE_ADDRESS__)
const bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
const bool sanitized = true;
#else
const bool sanitized = false;
#endif
#else
const bool sanitized = false;
#endif

class LargestCounts : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!kernelPathAvailable(path())) {
      GTEST_SKIP() << "this build or processor has no " << kernelPathName(path()) << " path";
    }
  }
  KernelPath path() const { return static_cast<KernelPath>(GetParam()); }
  // The gaps that give the path's distinct prologue lengths: one for the
  // plain path, two on SSE2, and four on the wider paths. Each
  // costs a sweep of 2^31 elements.
  // Under the sanitizers, which make each sweep several times slower, only
  // the output ending at the inaccessible page: there the point is UBSan's
  // check of every index and bound, which one sweep gives.
  std::vector<std::size_t> gaps() const {
    const std::size_t lengths[kernelPathCount] = {1, 2, 4, 4};
    return std::vector<std::size_t>(outputGaps, outputGaps + (sanitized ? 1 : lengths[path()]));
  }
  // The cheapest points on the path, where the sweep is what is tested: NaN,
  // which the plain rule turns away at once, and on the lanes points well
  // inside a 2 x 2 image, which take the form for whole vectors.
  double coordinate() const { return path() == kernelPathPlain ? NaN : 1.375; }
};

#define ASSERT_READY(array) ASSERT_TRUE((array).ready()) << "could not map " #array

TEST_P(LargestCounts, SamplingReachesTheLastPointAndNoFurther) {
  const double image[] = {1.0, 3.0, 2.0, 4.0};
  const MatrixView view = {2, 2, image};
  const double expected = sampleBilinear(view, coordinate(), coordinate());
  RepeatedDoubles points(largestCount), samples(largestCount, largestGap);
  ASSERT_READY(points);
  ASSERT_READY(samples);
  const double *xy = points.place(0, coordinate());
  for (const std::size_t gap : gaps()) {
    SCOPED_TRACE("samples ending " + std::to_string(gap) + " bytes before the guard page");
    sampleBilinearPointsOn(path(), view, xy, xy, largestCount, samples.place(gap, fence));
    EXPECT_TRUE(samples.holdsOnly(expected));
  }
}

TEST_P(LargestCounts, ClampingReachesTheLastValueAndNoFurther) {
  const double valueX = 7.5, upperX = 5.0, valueY = -2.0, upperY = 3.0;
  RepeatedDoubles x(largestCount), y(largestCount);
  RepeatedDoubles clampedX(largestCount, largestGap), clampedY(largestCount, largestGap);
  ASSERT_READY(x);
  ASSERT_READY(y);
  ASSERT_READY(clampedX);
  ASSERT_READY(clampedY);
  const MatrixView xView = {largestCount, 1, x.place(0, valueX)};
  const double *yData = y.place(0, valueY);
  for (const std::size_t gap : gaps()) {
    SCOPED_TRACE("outputs ending " + std::to_string(gap) + " bytes before the guard page");
    clampCoordinateArraysOn(path(), xView, yData, upperX, upperY, clampedX.place(gap, fence),
                            clampedY.place(gap, fence));
    EXPECT_TRUE(clampedX.holdsOnly(clampCoordinate(valueX, upperX)));
    EXPECT_TRUE(clampedY.holdsOnly(clampCoordinate(valueY, upperY)));
  }
}

// (picks - ref)^2 summed over profiles without a pick, whose picks stay 0:
// profiles * ref^2 exactly, since every partial sum is a multiple of ref^2 =
// 9/16 below 2^49, a double.
const double ref = 0.75;
double costWithoutPicks(std::int32_t profiles) { return profiles * (ref * ref); }

TEST_P(LargestCounts, ProfilesWithoutSamplesReachTheLastProfile) {
  const double image[] = {1.0};
  const double unread = 0.0;
  const MatrixView x = {largestCount, 0, &unread};
  RepeatedDoubles picks(largestCount), positions(largestCount), strengths(largestCount);
  ASSERT_READY(picks);
  ASSERT_READY(positions);
  ASSERT_READY(strengths);
  EXPECT_EQ(
      profileEdgeCostOn(path(), x, &unread, &unread, &ref, MatrixView{1, 1, image},
                        picks.place(0, 0.0), positions.place(0, 0.0), strengths.place(0, 0.0)),
      costWithoutPicks(largestCount));
  EXPECT_TRUE(picks.holdsOnly(0.0));
  EXPECT_TRUE(positions.holdsOnly(0.0));
  EXPECT_TRUE(strengths.holdsOnly(0.0));
}

TEST_P(LargestCounts, ProfilesOfSevenSamplesReachTheLastPoint) {
  // As many profiles of seven samples as stay below 2^31 points; every
  // sample is the same, so no profile has an edge.
  const std::int32_t samples = 7;
  const std::int32_t profiles = largestCount / samples;
  const double image[] = {1.0, 3.0, 2.0, 4.0};
  const double positionValues[samples - 3] = {10.0, 20.0, 30.0, 40.0};
  RepeatedDoubles coordinates(std::int64_t{profiles} * samples);
  RepeatedDoubles picks(profiles), positions(profiles), strengths(profiles);
  ASSERT_READY(coordinates);
  ASSERT_READY(picks);
  ASSERT_READY(positions);
  ASSERT_READY(strengths);
  const double *xy = coordinates.place(0, coordinate());
  EXPECT_EQ(profileEdgeCostOn(path(), MatrixView{profiles, samples, xy}, xy, positionValues, &ref,
                              MatrixView{2, 2, image}, picks.place(0, 0.0), positions.place(0, 0.0),
                              strengths.place(0, 0.0)),
            costWithoutPicks(profiles));
  EXPECT_TRUE(picks.holdsOnly(0.0));
  EXPECT_TRUE(positions.holdsOnly(0.0));
  EXPECT_TRUE(strengths.holdsOnly(0.0));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, LargestCounts,
                         testing::Range(int{kernelPathPlain}, int{kernelPathCount}),
                         [](const testing::TestParamInfo<int> &info) {
                           return std::string(kernelPathName(static_cast<KernelPath>(info.param)));
                         });

}  // namespace
}  // namespace edgekit
#endif
