// Times the built module files as a host calls them: each loaded by name into
// the test host, inputs made once, every call through the host's entry with
// its argument checks and outputs. Plain C++, so that it builds for every
// target the test host runs on, 32-bit Windows under Wine among them.
//
//   bisample  10^6 points of a rotated grid, and 10^6 uniform random points,
//             in a 1024 x 1024 image: ns per point, one call per repetition;
//   profcost  8 profiles of 51 points across an edge in a 512 x 512 image:
//             us per call, a batch of calls per repetition.
//
// Prints the median over the repetitions, and a hash of every output's bits
// so that two builds' runs on one platform can be seen to compute the same
// (the inputs come from the platform's own library, so they differ between
// platforms).
//
// Usage: module_timing <module-dir> <suffix> <53|64|native> [repetitions]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mexloader.h"
#include "testhost.h"
#include "x87control.h"

namespace {

using Clock = std::chrono::steady_clock;

const double pi = 3.14159265358979323846;

// FNV-1a over the bits of every output, in call order.
struct BitsHash {
  std::uint64_t value = 14695981039346656037u;
  void add(const mxArray *array) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(mxGetPr(array));
    const size_t size = mxGetNumberOfElements(array) * sizeof(double);
    for (size_t k = 0; k < size; ++k) {
      value = (value ^ bytes[k]) * 1099511628211u;
    }
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void call(MexEntry entry, int nlhs, mxArray **plhs, std::vector<const mxArray *> &prhs) {
  applyHostX87Precision();
  if (testhostCallModule(entry, nlhs, plhs, static_cast<int>(prhs.size()), prhs.data()) != 0) {
    std::fprintf(stderr, "raised %s: %s\n", testhostErrorId(), testhostErrorMessage());
    std::exit(1);
  }
}

mxArray *newMatrix(size_t rows, size_t cols, const std::vector<double> &values) {
  return testhostNewDouble(rows, cols, values.data());
}

// size x size values in [0, 1).
std::vector<double> randomImage(std::int32_t size) {
  std::mt19937_64 random(size);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  std::vector<double> image(static_cast<size_t>(size) * size);
  for (double &element : image) {
    element = value(random);
  }
  return image;
}

// A gridRows x gridCols grid spanning the image, rotated by 5 degrees and
// scaled by 0.9 about the centre; points run down the grid's columns.
void rotatedGrid(std::int32_t size, std::int32_t gridRows, std::int32_t gridCols,
                 std::vector<double> &x, std::vector<double> &y) {
  const double centre = (size + 1) / 2.0;
  const double c = 0.9 * std::cos(5 * pi / 180), s = 0.9 * std::sin(5 * pi / 180);
  const double stepU = (size - 1.0) / (gridCols - 1), stepV = (size - 1.0) / (gridRows - 1);
  x.resize(static_cast<size_t>(gridRows) * gridCols);
  y.resize(x.size());
  for (std::int32_t j = 0; j < gridCols; ++j) {
    for (std::int32_t i = 0; i < gridRows; ++i) {
      const double u = 1.0 + j * stepU - centre, v = 1.0 + i * stepV - centre;
      x[i + j * gridRows] = centre + c * u - s * v;
      y[i + j * gridRows] = centre + s * u + c * v;
    }
  }
}

void randomPoints(std::int32_t size, size_t count, std::vector<double> &x, std::vector<double> &y) {
  std::mt19937_64 random(count + size);
  std::uniform_real_distribution<double> coordinate(1.0, size);
  x.resize(count);
  y.resize(count);
  for (size_t k = 0; k < count; ++k) {
    x[k] = coordinate(random);
    y[k] = coordinate(random);
  }
}

// ns per point, median of one call per repetition.
double timeBisample(MexEntry bisample, const std::vector<double> &image, std::int32_t size,
                    const std::vector<double> &x, const std::vector<double> &y, size_t rows,
                    int repetitions, BitsHash &hash) {
  const size_t cols = x.size() / rows;
  std::vector<mxArray *> inputs = {newMatrix(rows, cols, x), newMatrix(rows, cols, y),
                                   newMatrix(size, size, image)};
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  std::vector<double> perPoint;
  for (int r = 0; r < repetitions; ++r) {
    mxArray *plhs[1] = {nullptr};
    const Clock::time_point start = Clock::now();
    call(bisample, 1, plhs, prhs);
    perPoint.push_back(secondsSince(start) * 1e9 / static_cast<double>(x.size()));
    if (r == 0) {
      hash.add(plhs[0]);
    }
    testhostDestroy(plhs[0]);
  }
  for (mxArray *input : inputs) {
    testhostDestroy(input);
  }
  return median(perPoint);
}

// us per call, median over repetitions of a batch of calls.
double timeProfcost(MexEntry profcost, int callsPerBatch, int repetitions, BitsHash &hash) {
  // An edge through the centre of a 512 x 512 image, tilted by about 11
  // degrees and blurred over a few pixels; 8 profiles of 51 points 0.5 apart
  // straight across it, spaced along it.
  const std::int32_t n = 512, profiles = 8, samples = 51;
  const double normalX = std::cos(0.2), normalY = std::sin(0.2), centre = (n + 1) / 2.0;
  std::vector<double> image(static_cast<size_t>(n) * n);
  for (std::int32_t c = 0; c < n; ++c) {
    for (std::int32_t r = 0; r < n; ++r) {
      const double distance = (c + 1 - centre) * normalX + (r + 1 - centre) * normalY;
      image[r + c * n] = 0.5 + 0.5 * std::tanh(distance / 2.5);
    }
  }
  std::vector<double> x(profiles * samples), y(profiles * samples), positions(samples);
  for (std::int32_t q = 0; q < profiles; ++q) {
    const double along = (q - 3.5) * 20.0;
    const double startX = centre - normalY * along, startY = centre + normalX * along;
    for (std::int32_t j = 0; j < samples; ++j) {
      const double t = (j - 25) * 0.5;
      x[q + j * profiles] = startX + t * normalX;
      y[q + j * profiles] = startY + t * normalY;
    }
  }
  for (std::int32_t i = 0; i < samples; ++i) {
    positions[i] = (i - 25) * 0.5;
  }
  std::vector<mxArray *> inputs = {newMatrix(profiles, samples, x), newMatrix(profiles, samples, y),
                                   newMatrix(1, samples, positions), newMatrix(1, 1, {0.25}),
                                   newMatrix(n, n, image)};
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  std::vector<double> perCall;
  for (int r = 0; r < repetitions; ++r) {
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < callsPerBatch; ++k) {
      mxArray *plhs[2] = {nullptr, nullptr};
      call(profcost, 2, plhs, prhs);
      if (r == 0 && k == 0) {
        hash.add(plhs[0]);
        hash.add(plhs[1]);
      }
      testhostDestroy(plhs[0]);
      testhostDestroy(plhs[1]);
    }
    perCall.push_back(secondsSince(start) * 1e6 / callsPerBatch);
  }
  for (mxArray *input : inputs) {
    testhostDestroy(input);
  }
  return median(perCall);
}

}  // namespace

int main(int argc, char **argv) {
  X87Precision chosen = x87Unchanged;
  if ((argc != 4 && argc != 5) ||
      (std::strcmp(argv[3], "native") != 0 && !parseX87Precision(argv[3], &chosen))) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> <53|64|native> [repetitions]\n", argv[0]);
    return 2;
  }
  setHostX87Precision(chosen);
  const int repetitions = argc == 5 ? std::max(1, std::atoi(argv[4])) : 5;
  MexEntry entries[2];
  const char *names[] = {"bisample", "profcost"};
  for (int k = 0; k < 2; ++k) {
    std::string error;
    entries[k] = loadMexEntry(std::string(argv[1]) + "/" + names[k] + argv[2], &error);
    if (entries[k] == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }

  const std::int32_t size = 1024;
  const std::vector<double> image = randomImage(size);
  std::vector<double> x, y;
  BitsHash hash;
  rotatedGrid(size, 1000, 1000, x, y);
  const double grid = timeBisample(entries[0], image, size, x, y, 1000, repetitions, hash);
  randomPoints(size, 1000000, x, y);
  const double random = timeBisample(entries[0], image, size, x, y, 1000, repetitions, hash);
  const double cost = timeProfcost(entries[1], 2000, repetitions, hash);

  std::printf("modules %s, x87 precision %s, median of %d\n", argv[1], argv[3], repetitions);
  std::printf("bisample 1024^2, 10^6 points, rotated grid   %8.2f ns/point\n", grid);
  std::printf("bisample 1024^2, 10^6 points, random         %8.2f ns/point\n", random);
  std::printf("profcost 8 x 51 on 512^2                     %8.2f us/call\n", cost);
  std::printf("output bits hash %016" PRIx64 "\n", hash.value);
  return 0;
}
