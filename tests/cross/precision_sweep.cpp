// A large seeded sweep through one build's module files, to tell two builds
// of the same platform apart bit for bit, e.g. the 32-bit Windows modules
// built two ways, at each x87 precision:
//
//   precision_sweep run <module-dir> <suffix> <53|64|native> <out-file> [scale]
//   precision_sweep compare <out-file> <out-file>
//
// run writes the two counts and then the bits of every output, in call order: bisample on 100
// images (scale 1: 10^5 points each) whose values are plain, of mixed magnitudes, near overflow or
// subnormal, at points across and just outside each image, whole numbers and points a hair from one
// among them; then profcost on 10^4 calls (scale 1) whose images repeat along the profiles, so that
// responses tie but for a last-place difference, with position values and
// references of full precision. compare counts the outputs that differ.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mexloader.h"
#include "testhost.h"
#include "x87control.h"

namespace {

const int imageCount = 100;
const int pointsPerImage = 100000;
const int costCalls = 10000;
const int costOutputs = 9;  // the cost, then 8 picks

using Random = std::mt19937_64;

double uniform(Random &random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

int between(Random &random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

enum ValueKind { plainValues, mixedMagnitudes, nearOverflow, subnormal, valueKinds };

double imageValue(Random &random, ValueKind kind) {
  const double sign = between(random, 0, 1) == 0 ? 1.0 : -1.0;
  switch (kind) {
    case mixedMagnitudes:
      return sign * std::ldexp(uniform(random, 1.0, 2.0), between(random, -30, 30));
    case nearOverflow:
      return sign * std::ldexp(uniform(random, 1.0, 2.0), between(random, 1020, 1023));
    case subnormal:
      return sign * std::ldexp(uniform(random, 1.0, 2.0), between(random, -1074, -1010));
    default:
      return uniform(random, 0.0, 1.0);
  }
}

// Across the image and up to 1.5 pixels outside it; now and then a whole
// number, a hair from one (where a distance rounds to 1), or not finite.
double coordinate(Random &random, int size) {
  const int pick = between(random, 0, 99);
  if (pick < 5) {
    return between(random, 0, size + 1);
  }
  if (pick < 10) {
    const double hair = std::ldexp(1.0, -between(random, 20, 60));
    return between(random, 0, size + 1) + (between(random, 0, 1) == 0 ? hair : -hair);
  }
  if (pick < 11) {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    return specials[between(random, 0, 2)];
  }
  return uniform(random, -1.5, size + 1.5);
}

struct Runner {
  MexEntry bisample = nullptr;
  MexEntry profcost = nullptr;
  std::FILE *out = nullptr;
  int failed = 0;

  void call(MexEntry entry, int nlhs, const std::vector<mxArray *> &inputs) {
    std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
    std::vector<mxArray *> plhs(static_cast<size_t>(nlhs), nullptr);
    applyHostX87Precision();
    if (testhostCallModule(entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data()) !=
        0) {
      std::fprintf(stderr, "raised %s: %s\n", testhostErrorId(), testhostErrorMessage());
      ++failed;
    } else {
      for (mxArray *output : plhs) {
        std::fwrite(mxGetPr(output), sizeof(double), mxGetNumberOfElements(output), out);
        testhostDestroy(output);
      }
    }
    for (mxArray *input : inputs) {
      testhostDestroy(input);
    }
  }
};

mxArray *matrix(int rows, int cols, const std::vector<double> &values) {
  return testhostNewDouble(static_cast<size_t>(rows), static_cast<size_t>(cols), values.data());
}

void sweepSamples(Runner &runner, Random &random, int points) {
  for (int i = 0; i < imageCount; ++i) {
    const int rows = between(random, 1, 40), cols = between(random, 1, 40);
    const ValueKind kind = static_cast<ValueKind>(i % valueKinds);
    std::vector<double> image(static_cast<size_t>(rows) * cols);
    for (double &v : image) {
      v = imageValue(random, kind);
    }
    std::vector<double> x(static_cast<size_t>(points)), y(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
      x[k] = coordinate(random, cols);
      y[k] = coordinate(random, rows);
    }
    runner.call(runner.bisample, 1,
                {matrix(1, points, x), matrix(1, points, y), matrix(rows, cols, image)});
  }
}

// Profiles along the rows of an image that repeats every few columns: with a
// step of one period the samples, and so the responses, repeat along a
// profile but for a last-place noise, and the near-equal maxima decide the
// pick by their last bits.
void sweepCosts(Runner &runner, Random &random, int calls) {
  for (int c = 0; c < calls; ++c) {
    const int period = between(random, 2, 6);
    const int profiles = between(random, 1, 8);
    const int samples = between(random, 0, 3) == 0 ? between(random, 7, 51) : 51;
    const double step = between(random, 0, 1) == 0 ? period : uniform(random, 0.3, 1.2);
    const int rows = 16, cols = static_cast<int>(samples * step) + 4;
    const double noise = std::ldexp(1.0, -between(random, 40, 56));
    std::vector<double> pattern(static_cast<size_t>(period) * rows);
    for (double &v : pattern) {
      v = uniform(random, -1.0, 1.0);
    }
    std::vector<double> image(static_cast<size_t>(rows) * cols);
    for (int col = 0; col < cols; ++col) {
      for (int row = 0; row < rows; ++row) {
        image[row + col * rows] =
            pattern[row + (col % period) * rows] * (1.0 + noise * uniform(random, -1.0, 1.0));
      }
    }
    std::vector<double> x(static_cast<size_t>(profiles) * samples), y(x.size());
    for (int q = 0; q < profiles; ++q) {
      const double startX = uniform(random, 1.0, 2.0), startY = uniform(random, 1.0, rows);
      const double slope = uniform(random, -0.01, 0.01);
      for (int j = 0; j < samples; ++j) {
        x[q + j * profiles] = startX + j * step;
        y[q + j * profiles] = startY + j * slope;
      }
    }
    std::vector<double> positions(static_cast<size_t>(samples));
    for (double &p : positions) {
      p = uniform(random, -30.0, 30.0);
    }
    const std::vector<double> ref = {uniform(random, -30.0, 30.0)};
    runner.call(runner.profcost, 2,
                {matrix(profiles, samples, x), matrix(profiles, samples, y),
                 matrix(1, samples, positions), matrix(1, 1, ref), matrix(rows, cols, image)});
  }
}

int run(int argc, char **argv) {
  X87Precision chosen = x87Unchanged;
  if ((argc != 6 && argc != 7) ||
      (std::strcmp(argv[4], "native") != 0 && !parseX87Precision(argv[4], &chosen))) {
    std::fprintf(stderr, "usage: %s run <module-dir> <suffix> <53|64|native> <out-file> [scale]\n",
                 argv[0]);
    return 2;
  }
  setHostX87Precision(chosen);
  const double scale = argc == 7 ? std::atof(argv[6]) : 1.0;
  Runner runner;
  std::string error;
  const std::string dir = argv[2], suffix = argv[3];
  runner.bisample = loadMexEntry(dir + "/bisample" + suffix, &error);
  runner.profcost = runner.bisample ? loadMexEntry(dir + "/profcost" + suffix, &error) : nullptr;
  if (runner.profcost == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  runner.out = std::fopen(argv[5], "wb");
  if (runner.out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[5]);
    return 2;
  }
  Random random(20261218);
  const int points = static_cast<int>(pointsPerImage * scale);
  const int calls = static_cast<int>(costCalls * scale);
  const std::uint64_t counts[2] = {static_cast<std::uint64_t>(imageCount) * points,
                                   static_cast<std::uint64_t>(calls)};
  std::fwrite(counts, sizeof counts[0], 2, runner.out);
  sweepSamples(runner, random, points);
  sweepCosts(runner, random, calls);
  std::fclose(runner.out);
  std::printf("%d samples and %d profcost calls at x87 precision %s written to %s, %d failed\n",
              imageCount * points, calls, argv[4], argv[5], runner.failed);
  return runner.failed == 0 ? 0 : 1;
}

std::vector<std::uint64_t> readBits(const char *path) {
  std::vector<std::uint64_t> bits;
  std::FILE *in = std::fopen(path, "rb");
  if (in == nullptr) {
    return bits;
  }
  std::uint64_t word;
  while (std::fread(&word, sizeof word, 1, in) == 1) {
    bits.push_back(word);
  }
  std::fclose(in);
  return bits;
}

// The file: the sample count and the call count, then the samples, then
// costOutputs per call.
int compare(const char *pathA, const char *pathB) {
  const std::vector<std::uint64_t> a = readBits(pathA), b = readBits(pathB);
  if (a.size() < 2 || a.size() != b.size() || a[0] != b[0] || a[1] != b[1] ||
      a.size() != 2 + a[0] + costOutputs * a[1]) {
    std::fprintf(stderr, "%s and %s: missing, incomplete or of different sweeps\n", pathA, pathB);
    return 2;
  }
  const size_t samples = a[0], calls = a[1];
  long samplesDiffering = 0, costsDiffering = 0, picksDiffering = 0;
  for (size_t k = 2; k < a.size(); ++k) {
    if (a[k] == b[k]) {
      continue;
    }
    if (k < 2 + samples) {
      ++samplesDiffering;
    } else if ((k - 2 - samples) % costOutputs == 0) {
      ++costsDiffering;
    } else {
      ++picksDiffering;
    }
  }
  std::printf(
      "samples: %zu, differing: %ld; profcost calls: %zu, costs differing: %ld, picks "
      "differing: %ld\n",
      samples, samplesDiffering, calls, costsDiffering, picksDiffering);
  return samplesDiffering + costsDiffering + picksDiffering == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "run") == 0) {
    return run(argc, argv);
  }
  if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
    return compare(argv[2], argv[3]);
  }
  std::fprintf(stderr,
               "usage: %s run <module-dir> <suffix> <53|64|native> <out-file> [scale]\n"
               "       %s compare <out-file> <out-file>\n",
               argv[0], argv[0]);
  return 2;
}
