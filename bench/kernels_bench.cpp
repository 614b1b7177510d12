// Kernel benchmarks, one process, the same data for every system of a case:
// our kernels on each instruction-set path, the plain path among them (the
// loop of the rule, one sampleBilinear call per point), OpenCV's remap with
// INTER_LINEAR when it was found, a streaming pass over the same bytes as
// the bandwidth floor, and a gather floor (the same four neighbours per point
// as plain loads, unprefetched and prefetched); bisample-pages puts a large
// image on 4 KiB or on 2 MiB pages.
//
// Names read family/image/points/pattern/system (bisample), family/pairs/system
// (clamp) and profcost/system. Counter ns_per_pt is the time per point (per
// pair for the clamp), shown in seconds with an SI prefix. bench/run.sh runs it
// pinned, with repetitions, and bench/report.py turns the medians into tables.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "kernels.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if EDGEKIT_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace edgekit;  // the kernels under test

namespace {

enum Pattern { denseGrid, uniformRandom };
const char *patternName(Pattern pattern) { return pattern == denseGrid ? "grid" : "random"; }

// One case's data, kept while consecutive benchmarks use the same case.
struct SamplingCase {
  std::int32_t size = 0;
  std::int32_t points = 0;
  Pattern pattern = denseGrid;
  std::vector<double> image;  // size x size, values in [0, 1)
  std::vector<double> x, y, samples;
};

const std::vector<double> &imageOfSize(std::int32_t size) {
  static std::int32_t cachedSize = 0;
  static std::vector<double> image;
  if (cachedSize != size) {
    std::mt19937_64 random(size);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    image.assign(static_cast<std::size_t>(size) * size, 0.0);
    for (double &element : image) {
      element = value(random);
    }
    cachedSize = size;
  }
  return image;
}

// The grid: as square as the count allows, spanning the image, then rotated
// by 5 degrees and scaled by 0.9 about the centre, so it stays inside. Points
// run down the grid's columns, as a column-major coordinate array does.
void denseGridPoints(std::int32_t size, std::int32_t points, std::vector<double> &x,
                     std::vector<double> &y) {
  std::int32_t gridRows = static_cast<std::int32_t>(std::sqrt(static_cast<double>(points)));
  while (points % gridRows != 0) {
    --gridRows;
  }
  const std::int32_t gridCols = points / gridRows;
  const double centre = (size + 1) / 2.0;
  const double angle = 5.0 * M_PI / 180.0, scale = 0.9;
  const double c = scale * std::cos(angle), s = scale * std::sin(angle);
  const double stepU = gridCols > 1 ? (size - 1.0) / (gridCols - 1) : 0.0;
  const double stepV = gridRows > 1 ? (size - 1.0) / (gridRows - 1) : 0.0;
  for (std::int32_t j = 0; j < gridCols; ++j) {
    for (std::int32_t i = 0; i < gridRows; ++i) {
      const double u = 1.0 + j * stepU - centre, v = 1.0 + i * stepV - centre;
      x[i + j * gridRows] = centre + c * u - s * v;
      y[i + j * gridRows] = centre + s * u + c * v;
    }
  }
}

SamplingCase &samplingCase(std::int32_t size, std::int32_t points, Pattern pattern) {
  static SamplingCase current;
  if (current.size != size || current.points != points || current.pattern != pattern) {
    current.size = size;
    current.points = points;
    current.pattern = pattern;
    current.image = imageOfSize(size);
    current.x.assign(points, 0.0);
    current.y.assign(points, 0.0);
    current.samples.assign(points, 0.0);
    if (pattern == denseGrid) {
      denseGridPoints(size, points, current.x, current.y);
    } else {
      std::mt19937_64 random(points + size);
      std::uniform_real_distribution<double> coordinate(1.0, size);
      for (std::int32_t k = 0; k < points; ++k) {
        current.x[k] = coordinate(random);
        current.y[k] = coordinate(random);
      }
    }
  }
  return current;
}

void setPointCounters(benchmark::State &state, std::int64_t points) {
  state.SetItemsProcessed(state.iterations() * points);
  state.counters["ns_per_pt"] = benchmark::Counter(
      static_cast<double>(points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void benchSamplingOurs(benchmark::State &state, std::int32_t size, std::int32_t points,
                       Pattern pattern, KernelPath path) {
  if (!kernelPathAvailable(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  SamplingCase &data = samplingCase(size, points, pattern);
  const MatrixView image = {size, size, data.image.data()};
  for (auto _ : state) {
    sampleBilinearPointsOn(path, image, data.x.data(), data.y.data(), points, data.samples.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
}

// The same points on the same image held as uint8 (its values scaled to
// 0..255) or as single, beside that image as double: what the narrow classes
// save in memory traffic.
void benchSamplingClass(benchmark::State &state, std::int32_t size, std::int32_t points,
                        Pattern pattern, KernelPath path, ImageClass elements) {
  if (!kernelPathAvailable(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  SamplingCase &data = samplingCase(size, points, pattern);
  static std::vector<std::uint8_t> bytes;
  static std::vector<float> singles;
  static std::vector<double> wholes;
  static std::int32_t convertedSize = 0;
  if (convertedSize != size) {
    bytes.resize(data.image.size());
    singles.resize(data.image.size());
    wholes.resize(data.image.size());
    for (std::size_t k = 0; k < data.image.size(); ++k) {
      bytes[k] = static_cast<std::uint8_t>(data.image[k] * 255.0);
      singles[k] = static_cast<float>(bytes[k]);
      wholes[k] = bytes[k];
    }
    convertedSize = size;
  }
  const void *elementData = elements == imageUint8    ? static_cast<const void *>(bytes.data())
                            : elements == imageSingle ? static_cast<const void *>(singles.data())
                                                      : static_cast<const void *>(wholes.data());
  const ImageView image = columnMajorImage(size, size, elementData, elements);
  for (auto _ : state) {
    sampleBilinearPointsOn(path, image, data.x.data(), data.y.data(), points, data.samples.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
}

// Reads both coordinate arrays and writes one array of results: the traffic of
// a sampling call without its image reads.
void benchSamplingStream(benchmark::State &state, std::int32_t size, std::int32_t points,
                         Pattern pattern) {
  SamplingCase &data = samplingCase(size, points, pattern);
  const double *x = data.x.data();
  const double *y = data.y.data();
  double *out = data.samples.data();
  for (auto _ : state) {
    for (std::int32_t k = 0; k < points; ++k) {
      out[k] = x[k] + y[k];
    }
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
}

// The gather floor: per point the same four neighbours our kernels read, as
// two 16-byte loads (rows fy and fy + 1 of columns fx and fx + 1) summed into
// the output, with no weights and no tests, eight points a step: the least
// work that still makes every load and the output's traffic. The bench's
// points all lie in [1, size), so every neighbour is inside the image. With a distance, each step
// first prefetches both columns of each point that far ahead, as the kernels do. The storage
// positions (fy - 1) + (fx - 1) * rows of eight points.
__attribute__((target("avx2"))) inline void floorPositions(const double *x, const double *y,
                                                           std::int32_t rows, std::int32_t *at) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d rowCount = _mm256_set1_pd(rows);
  for (std::int32_t half = 0; half < 8; half += 4) {
    const __m256d fx = _mm256_floor_pd(_mm256_loadu_pd(x + half));
    const __m256d fy = _mm256_floor_pd(_mm256_loadu_pd(y + half));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at + half),
                     _mm256_cvttpd_epi32(_mm256_add_pd(
                         _mm256_sub_pd(fy, one), _mm256_mul_pd(_mm256_sub_pd(fx, one), rowCount))));
  }
}

__attribute__((target("avx2"))) void gatherFloor(const double *image, std::int32_t rows,
                                                 const double *x, const double *y,
                                                 std::int32_t count, std::int32_t distance,
                                                 double *out) {
  std::int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    std::int32_t at[8];
    if (distance > 0 && k + distance + 8 <= count) {
      floorPositions(x + k + distance, y + k + distance, rows, at);
      for (const std::int32_t p : at) {
        _mm_prefetch(reinterpret_cast<const char *>(image + p), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(image + p + rows), _MM_HINT_T0);
      }
    }
    floorPositions(x + k, y + k, rows, at);
    for (std::int32_t lane = 0; lane < 8; lane += 2) {
      const __m128d first =
          _mm_add_pd(_mm_loadu_pd(image + at[lane]), _mm_loadu_pd(image + at[lane] + rows));
      const __m128d second =
          _mm_add_pd(_mm_loadu_pd(image + at[lane + 1]), _mm_loadu_pd(image + at[lane + 1] + rows));
      _mm_storeu_pd(out + k + lane, _mm_hadd_pd(first, second));
    }
  }
  for (; k < count; ++k) {
    const std::int64_t at =
        (static_cast<std::int64_t>(y[k]) - 1) + (static_cast<std::int64_t>(x[k]) - 1) * rows;
    out[k] = (image[at] + image[at + 1]) + (image[at + rows] + image[at + rows + 1]);
  }
}

void benchSamplingFloor(benchmark::State &state, std::int32_t size, std::int32_t points,
                        Pattern pattern, std::int32_t distance) {
  if (!kernelPathAvailable(kernelPathAvx2)) {
    state.SkipWithError("the floor needs AVX2");
    return;
  }
  SamplingCase &data = samplingCase(size, points, pattern);
  for (auto _ : state) {
    gatherFloor(data.image.data(), size, data.x.data(), data.y.data(), points, distance,
                data.samples.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
}

#if EDGEKIT_BENCH_OPENCV
// remap on the same image and points. Our column-major size x size image is,
// read row-major, the transposed image, so OpenCV's x is our row and its y our
// column, both 0-based. Maps are float32, as remap wants them for INTER_LINEAR.
void benchSamplingOpenCv(benchmark::State &state, std::int32_t size, std::int32_t points,
                         Pattern pattern) {
  SamplingCase &data = samplingCase(size, points, pattern);
  cv::setNumThreads(0);
  const int width = std::min<std::int32_t>(points, 1000);
  const int height = points / width;
  cv::Mat source(size, size, CV_64F, data.image.data());
  cv::Mat mapX(height, width, CV_32F), mapY(height, width, CV_32F);
  for (std::int32_t k = 0; k < points; ++k) {
    mapX.at<float>(k / width, k % width) = static_cast<float>(data.y[k] - 1.0);
    mapY.at<float>(k / width, k % width) = static_cast<float>(data.x[k] - 1.0);
  }
  cv::Mat result(height, width, CV_64F);
  for (auto _ : state) {
    cv::remap(source, result, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
  // How far from the exact rule remap lands (its weights are rounded to 1/32).
  std::vector<double> exact(points);
  sampleBilinearPointsOn(kernelPathPlain, MatrixView{size, size, data.image.data()}, data.x.data(),
                         data.y.data(), points, exact.data());
  double worst = 0.0;
  for (std::int32_t k = 0; k < points; ++k) {
    worst = std::max(worst, std::fabs(result.at<double>(k / width, k % width) - exact[k]));
  }
  state.counters["max_abs_err"] = worst;
}
#endif

#if defined(__linux__)
// The 4096² image in memory of its own, aligned to 2 MiB, with transparent
// huge pages asked for (MADV_HUGEPAGE) or refused (MADV_NOHUGEPAGE): what the
// page size costs random points on a large image. The kernel honours the
// request only when /sys/kernel/mm/transparent_hugepage/enabled is
// "madvise" or "always"; counter huge_share says how much of the image it
// got as huge pages (from /proc/self/smaps).
struct PagedImage {
  double *data = nullptr;
  std::size_t bytes = 0;
};

double hugeShareOf(const void *address) {
  FILE *maps = std::fopen("/proc/self/smaps", "r");
  if (maps == nullptr) {
    return -1.0;
  }
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
  char line[512];
  bool inside = false;
  double sizeKiB = 0.0, hugeKiB = 0.0;
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long low, high;
    if (std::sscanf(line, "%lx-%lx ", &low, &high) == 2 && std::strchr(line, ':') != nullptr &&
        line[0] != ' ' && std::strncmp(line, "Size", 4) != 0) {
      inside = low <= at && at < high;
      continue;
    }
    double kiB;
    if (inside && std::sscanf(line, "Size: %lf kB", &kiB) == 1) {
      sizeKiB = kiB;
    } else if (inside && std::sscanf(line, "AnonHugePages: %lf kB", &kiB) == 1) {
      hugeKiB = kiB;
    }
  }
  std::fclose(maps);
  return sizeKiB > 0.0 ? hugeKiB / sizeKiB : -1.0;
}

PagedImage pagedImage(std::int32_t size, bool huge) {
  PagedImage image;
  const std::size_t hugePage = std::size_t{1} << 21;
  const std::size_t bytes = static_cast<std::size_t>(size) * size * sizeof(double);
  image.bytes = (bytes + hugePage - 1) / hugePage * hugePage;
  image.data = static_cast<double *>(std::aligned_alloc(hugePage, image.bytes));
  if (image.data != nullptr) {
    madvise(image.data, image.bytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    const std::vector<double> &values = imageOfSize(size);
    std::copy(values.begin(), values.end(), image.data);
  }
  return image;
}

void benchSamplingPages(benchmark::State &state, std::int32_t points, bool huge) {
  const std::int32_t size = 4096;
  SamplingCase &data = samplingCase(size, points, uniformRandom);
  static PagedImage images[2];
  PagedImage &image = images[huge];
  if (image.data == nullptr) {
    image = pagedImage(size, huge);
  }
  if (image.data == nullptr) {
    state.SkipWithError("no memory for the image");
    return;
  }
  const MatrixView view = {size, size, image.data};
  for (auto _ : state) {
    sampleBilinearPoints(view, data.x.data(), data.y.data(), points, data.samples.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, points);
  state.counters["huge_share"] = hugeShareOf(image.data);
}
#endif

struct ClampCase {
  std::int32_t pairs = 0;
  std::vector<double> x, y, clampedX, clampedY;
};

ClampCase &clampCase(std::int32_t pairs) {
  static ClampCase current;
  if (current.pairs != pairs) {
    current.pairs = pairs;
    std::mt19937_64 random(pairs);
    std::uniform_real_distribution<double> coordinate(-2.0, 1026.0);
    current.x.resize(pairs);
    current.y.resize(pairs);
    for (std::int32_t k = 0; k < pairs; ++k) {
      current.x[k] = coordinate(random);
      current.y[k] = coordinate(random);
    }
    current.clampedX.assign(pairs, 0.0);
    current.clampedY.assign(pairs, 0.0);
  }
  return current;
}

const double clampBound = 1024.0;

void benchClampOurs(benchmark::State &state, std::int32_t pairs, KernelPath path) {
  if (!kernelPathAvailable(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  ClampCase &data = clampCase(pairs);
  const MatrixView x = {pairs, 1, data.x.data()};
  for (auto _ : state) {
    clampCoordinateArraysOn(path, x, data.y.data(), clampBound, clampBound, data.clampedX.data(),
                            data.clampedY.data());
    benchmark::ClobberMemory();
  }
  setPointCounters(state, pairs);
}

// The same bytes copied: both inputs into both outputs.
void benchClampStream(benchmark::State &state, std::int32_t pairs) {
  ClampCase &data = clampCase(pairs);
  for (auto _ : state) {
    std::memcpy(data.clampedX.data(), data.x.data(), pairs * sizeof(double));
    std::memcpy(data.clampedY.data(), data.y.data(), pairs * sizeof(double));
    benchmark::ClobberMemory();
  }
  setPointCounters(state, pairs);
}

// Profiles of 51 points, 0.5 apart, straight across a soft edge in a
// 512 x 512 image, the way an edge fit calls profcost: eight for the
// profcost rows, and a whole contour's worth for the profiles rows.
struct ProfileCase {
  std::int32_t profiles = 0;
  std::vector<double> image, x, y, positions;
  double ref[1] = {0.0};
};

const std::int32_t profileImageSize = 512;
const std::int32_t samplesPerProfile = maxProfileSamples;

ProfileCase makeProfileCase(std::int32_t profiles) {
  ProfileCase data;
  data.profiles = profiles;
  const std::int32_t n = profileImageSize;
  // An edge through the centre, tilted by about 11 degrees, blurred over a
  // few pixels.
  const double normalX = std::cos(0.2), normalY = std::sin(0.2), centre = (n + 1) / 2.0;
  data.image.resize(static_cast<std::size_t>(n) * n);
  for (std::int32_t c = 0; c < n; ++c) {
    for (std::int32_t r = 0; r < n; ++r) {
      const double distance = (c + 1 - centre) * normalX + (r + 1 - centre) * normalY;
      data.image[r + c * n] = 0.5 + 0.5 * std::tanh(distance / 2.5);
    }
  }
  data.x.resize(profiles * samplesPerProfile);
  data.y.resize(profiles * samplesPerProfile);
  // Profiles spaced along 160 pixels of the edge (20 apart for eight), each
  // centred on it.
  const double spacing = 160.0 / profiles;
  for (std::int32_t q = 0; q < profiles; ++q) {
    const double along = (q - (profiles - 1) / 2.0) * spacing;
    const double startX = centre - normalY * along, startY = centre + normalX * along;
    for (std::int32_t j = 0; j < samplesPerProfile; ++j) {
      const double t = (j - 25) * 0.5;
      data.x[q + j * profiles] = startX + t * normalX;
      data.y[q + j * profiles] = startY + t * normalY;
    }
  }
  data.positions.resize(samplesPerProfile);
  for (std::int32_t i = 0; i < samplesPerProfile; ++i) {
    data.positions[i] = (i - 25) * 0.5;
  }
  data.ref[0] = 0.25;
  return data;
}

const ProfileCase &profileCase(std::int32_t profiles) {
  static const ProfileCase cases[] = {makeProfileCase(maxProfiles), makeProfileCase(48),
                                      makeProfileCase(200)};
  for (const ProfileCase &c : cases) {
    if (c.profiles == profiles) {
      return c;
    }
  }
  std::abort();
}

// profcost's kernel on the case of that many profiles, with the picks and
// their positions asked for as a fit asks for them, and the strengths too
// when a fit weighs its picks by them.
void benchProfileOurs(benchmark::State &state, KernelPath path, std::int32_t profiles,
                      bool withStrengths) {
  if (!kernelPathAvailable(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const ProfileCase &data = profileCase(profiles);
  const MatrixView x = {profiles, samplesPerProfile, data.x.data()};
  const MatrixView image = {profileImageSize, profileImageSize, data.image.data()};
  std::vector<double> picks(profiles > maxProfiles ? profiles : maxProfiles);
  std::vector<double> at(picks.size()), strengths(picks.size());
  for (auto _ : state) {
    std::fill(picks.begin(), picks.end(), 0.0);
    std::fill(at.begin(), at.end(), 0.0);
    if (withStrengths) {
      std::fill(strengths.begin(), strengths.end(), 0.0);
    }
    double cost =
        profileEdgeCostOn(path, x, data.y.data(), data.positions.data(), data.ref, image,
                          picks.data(), at.data(), withStrengths ? strengths.data() : nullptr);
    benchmark::DoNotOptimize(cost);
    benchmark::DoNotOptimize(picks.data());
    benchmark::DoNotOptimize(at.data());
    benchmark::DoNotOptimize(strengths.data());
  }
  setPointCounters(state, profiles * samplesPerProfile);
  state.counters["us_per_profile"] = benchmark::Counter(
      static_cast<double>(profiles) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every path this build has, the plain one first (the loop of the rule, one
// point at a time); one the processor lacks is reported as skipped rather
// than timed.
std::vector<KernelPath> allPaths() {
  std::vector<KernelPath> paths;
  for (int path = kernelPathPlain; path < kernelPathCount; ++path) {
    paths.push_back(static_cast<KernelPath>(path));
  }
  return paths;
}

// Registered case by case, every system of a case next to the others, so that
// they run close together in time on the same cached data.
void registerAll() {
  for (const std::int32_t size : {1024, 4096}) {
    for (const std::int32_t points : {10000, 1000000, 10000000}) {
      for (const Pattern pattern : {denseGrid, uniformRandom}) {
        const std::string name = "bisample/" + std::to_string(size) + "/" + std::to_string(points) +
                                 "/" + patternName(pattern) + "/";
        for (const KernelPath path : allPaths()) {
          benchmark::RegisterBenchmark((name + kernelPathName(path)).c_str(), benchSamplingOurs,
                                       size, points, pattern, path)
              ->Unit(benchmark::kMicrosecond)
              ->UseRealTime();
        }
#if EDGEKIT_BENCH_OPENCV
        benchmark::RegisterBenchmark((name + "opencv").c_str(), benchSamplingOpenCv, size, points,
                                     pattern)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
#endif
        benchmark::RegisterBenchmark((name + "stream").c_str(), benchSamplingStream, size, points,
                                     pattern)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        for (const std::int32_t distance : {0, 32, 128}) {
          benchmark::RegisterBenchmark((name + "gather" + std::to_string(distance)).c_str(),
                                       benchSamplingFloor, size, points, pattern, distance)
              ->Unit(benchmark::kMicrosecond)
              ->UseRealTime();
        }
      }
    }
  }
  for (const std::int32_t size : {1024, 4096}) {
    for (const Pattern pattern : {denseGrid, uniformRandom}) {
      for (const ImageClass elements : {imageDouble, imageUint8, imageSingle}) {
        const char *className = elements == imageUint8    ? "uint8"
                                : elements == imageSingle ? "single"
                                                          : "double";
        const std::string name = "bisample-class/" + std::to_string(size) + "/1000000/" +
                                 patternName(pattern) + "/" + className + "/";
        for (const KernelPath path : allPaths()) {
          benchmark::RegisterBenchmark((name + kernelPathName(path)).c_str(), benchSamplingClass,
                                       size, 1000000, pattern, path, elements)
              ->Unit(benchmark::kMicrosecond)
              ->UseRealTime();
        }
      }
    }
  }
#if defined(__linux__)
  for (const std::int32_t points : {1000, 10000, 1000000}) {
    for (const bool huge : {false, true}) {
      benchmark::RegisterBenchmark(
          ("bisample-pages/4096/" + std::to_string(points) + "/random/" + (huge ? "2MiB" : "4KiB"))
              .c_str(),
          benchSamplingPages, points, huge)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
  }
#endif
  for (const std::int32_t pairs : {1000000, 10000000}) {
    const std::string name = "clamp/" + std::to_string(pairs) + "/";
    for (const KernelPath path : allPaths()) {
      benchmark::RegisterBenchmark((name + kernelPathName(path)).c_str(), benchClampOurs, pairs,
                                   path)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark((name + "stream").c_str(), benchClampStream, pairs)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  for (const KernelPath path : allPaths()) {
    benchmark::RegisterBenchmark((std::string("profcost/") + kernelPathName(path)).c_str(),
                                 benchProfileOurs, path, maxProfiles, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("strength/") + kernelPathName(path)).c_str(),
                                 benchProfileOurs, path, maxProfiles, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  // The kernel's time per profile as the contour grows, on the dispatch path.
  for (const std::int32_t profiles : {maxProfiles, 48, 200}) {
    benchmark::RegisterBenchmark(
        ("profiles/" + std::to_string(profiles) + "/" + kernelPathName(bestKernelPath())).c_str(),
        benchProfileOurs, bestKernelPath(), profiles, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char **argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::AddCustomContext("kernel_path", kernelPathName(bestKernelPath()));
#if EDGEKIT_HAVE_X86_64_PATHS
  // Images above this many bytes prefetch every point's lines.
  benchmark::AddCustomContext("every_point_prefetch_bytes",
                              std::to_string(everyPointPrefetchBytes()));
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
