// Judges the 32-bit Windows build's outputs at both x87 precisions against the
// Linux build's, case by case (the dumps of precision_dump):
//
//  - at 53-bit precision every output is the Linux output, bit for bit (the
//    cases keep every intermediate out of the subnormal range);
//  - at 64-bit precision, cases whose intermediates are all exact are the
//    Linux outputs bit for bit; a signalling NaN comes out quiet, payload
//    kept, where Linux copies it; every other sample is the x87 rule's result
//    bit for bit (a model of the rule in long double, which on x86 is the x87
//    extended format) and lies within the per-term rounding bound of the
//    Linux sample: |difference| <= 12 * 2^-53 * sum of w * |v|;
//  - a profcost pick differs between the builds only where the two responses
//    that decide it lie within the rounding bound of each other, and a
//    strength is, in each build, that build's response at its pick.
//
// Usage: precision_compare <linux-dump> <win32-53-dump> <win32-64-dump>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bits.h"
#include "kernels.h"
#include "precision_cases.h"

static_assert(LDBL_MANT_DIG == 64, "the model needs the x87 extended format as long double");

using namespace edgekit;  // the kernels under test

namespace {

using precision::Case;
using precision::Matrix;

const double unit = std::ldexp(1.0, -53);

struct Output {
  std::uint64_t hash = 0;
  std::vector<std::uint64_t> bits;
};
using Dump = std::map<std::string, Output>;

bool readDump(const char *path, Dump *dump) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    Output out;
    size_t count = 0;
    fields >> name >> std::hex >> out.hash >> std::dec >> count;
    out.bits.resize(count);
    for (std::uint64_t &b : out.bits) {
      fields >> std::hex >> b;
    }
    if (!fields) {
      std::fprintf(stderr, "%s: unreadable line: %s\n", path, line.c_str());
      return false;
    }
    (*dump)[name] = out;
  }
  return true;
}

// The sample by the rule with the x87 unit at 64-bit precision: w stored as a
// double, each term and its addition evaluated in extended precision and the
// sum stored once per term. *magnitude receives the sum of w * |v|.
double modelSample64(const Matrix &image, double x, double y, double *magnitude) {
  *magnitude = 0.0;
  const double fx = std::floor(x), fy = std::floor(y);
  if (!(fx >= 0.0 && fx <= image.cols && fy >= 0.0 && fy <= image.rows)) {
    return 0.0;
  }
  double sum = 0.0;
  for (int dk = 0; dk < 2; ++dk) {
    const double k = fx + dk;
    const double a = std::fabs(x - k);
    if (!(a < 1.0) || k < 1.0 || k > image.cols) {
      continue;
    }
    for (int dl = 0; dl < 2; ++dl) {
      const double l = fy + dl;
      const double b = std::fabs(y - l);
      if (!(b < 1.0) || l < 1.0 || l > image.rows) {
        continue;
      }
      const double v = image.values[static_cast<size_t>((l - 1) + (k - 1) * image.rows)];
      const double w = static_cast<double>(static_cast<long double>(1.0 - a) * (1.0 - b));
      sum = static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(w) * v);
      *magnitude += (1.0 - a) * (1.0 - b) * std::fabs(v);
    }
  }
  return sum;
}

// The sample in plain double arithmetic: the library's own rule, as the
// Linux build computes it.
double plainSample(const Matrix &image, double x, double y) {
  return sampleBilinear({image.rows, image.cols, image.values.data()}, x, y);
}

// Responses: rounded to double once, before the absolute value.
double modelResponse64(const double *s, int i) {
  const long double d = ((static_cast<long double>(s[i - 2]) + 2.0L * s[i - 1]) - 2.0L * s[i + 1]) -
                        static_cast<long double>(s[i + 2]);
  return std::fabs(static_cast<double>(d));
}

// The first strict maximum above 0 of positions 3 .. n - 4, or -1.
template <typename Response>
int pickPosition(const double *s, int n, Response response) {
  double best = 0.0;
  int position = -1;
  for (int i = 3; i <= n - 4; ++i) {
    const double r = response(s, i);
    if (r > best) {
      best = r;
      position = i;
    }
  }
  return position;
}

struct Tally {
  int checks = 0;
  int failures = 0;
  void expect(bool ok, const std::string &what) {
    ++checks;
    if (!ok) {
      ++failures;
      if (failures <= 20) {
        std::printf("    FAIL %s\n", what.c_str());
      }
    }
  }
};

std::string hex(std::uint64_t bits) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, bits);
  return text;
}

struct Figures {
  long samplesCompared = 0;
  long samplesDiffering = 0;  // 64-bit against Linux
  double worstUnits = 0;      // worst |difference| in units of 2^-53 * sum of w * |v|
  std::string worstWhere;
  long profiles = 0;
  long nearTies = 0;  // profiles whose two best responses lie within the bound
  long picksDiffering = 0;
  double worstCostUnits = 0;
};

void compareSamples(const Case &c, const Output &w64, Tally &tally, Figures &figures) {
  const Matrix &x = c.inputs[0], &y = c.inputs[1], &image = c.inputs[2];
  for (size_t k = 0; k < x.values.size(); ++k) {
    double magnitude = 0;
    const double model = modelSample64(image, x.values[k], y.values[k], &magnitude);
    const double linux = plainSample(image, x.values[k], y.values[k]);
    const double got = fromBits(w64.bits[k]);
    const std::string where = c.name + " point " + std::to_string(k);
    tally.expect(w64.bits[k] == bitsOf(model),
                 where + ": 64-bit " + hex(w64.bits[k]) + ", x87 rule " + hex(bitsOf(model)));
    const double difference = std::fabs(got - linux);
    const double units =
        magnitude > 0 ? difference / (unit * magnitude) : (difference > 0 ? 1e300 : 0);
    tally.expect(units <= precision::sampleBoundUnits,
                 where + ": beyond the bound, " + std::to_string(units));
    ++figures.samplesCompared;
    if (got != linux) {
      ++figures.samplesDiffering;
    }
    if (units > figures.worstUnits) {
      figures.worstUnits = units;
      char text[160];
      std::snprintf(text, sizeof text, "%s: %.17g against %.17g, sum of w*|v| %.17g", where.c_str(),
                    got, linux, magnitude);
      figures.worstWhere = text;
    }
  }
}

// Bound on the difference between the builds' responses at position i, from
// the bounds on the samples and the response's own roundings in each build.
double responseBound(const double *s, const double *sampleBounds, int i) {
  const double weights[] = {1, 2, 0, 2, 1};
  double bound = 0;
  double size = 0;
  for (int t = 0; t < 5; ++t) {
    bound += weights[t] * sampleBounds[i - 2 + t];
    size += weights[t] * std::fabs(s[i - 2 + t]);
  }
  return bound + 2 * 4 * unit * size;
}

void compareProfiles(const Case &c, const Output &linuxOut, const Output &w64, Tally &tally,
                     Figures &figures) {
  const Matrix &x = c.inputs[0], &y = c.inputs[1], &p = c.inputs[2], &r = c.inputs[3];
  const Matrix &image = c.inputs[4];
  const int profiles = x.rows, n = x.cols;
  const double ref = r.values[0];
  double modelPicks[8] = {0};
  bool picksAgree = true;
  double costScale = 0;
  for (int q = 0; q < profiles; ++q) {
    double s64[51], s53[51], bounds[51];
    for (int j = 0; j < n; ++j) {
      const size_t k = static_cast<size_t>(q + j * profiles);
      double magnitude = 0;
      s64[j] = modelSample64(image, x.values[k], y.values[k], &magnitude);
      s53[j] = plainSample(image, x.values[k], y.values[k]);
      bounds[j] = precision::sampleBoundUnits * unit * magnitude;
    }
    const int model = pickPosition(s64, n, modelResponse64);
    const int linux = pickPosition(s53, n, edgeResponse);
    if (model >= 0) {
      modelPicks[q] = p.values[static_cast<size_t>(model)];
    }
    const std::string where = c.name + " profile " + std::to_string(q);
    const double pickLinux = fromBits(linuxOut.bits[1 + q]);
    const double pick64 = fromBits(w64.bits[1 + q]);
    tally.expect(pickLinux == (linux >= 0 ? p.values[static_cast<size_t>(linux)] : 0.0),
                 where + ": the Linux pick is not the rule's");
    tally.expect(w64.bits[1 + q] == bitsOf(modelPicks[q]),
                 where + ": the 64-bit pick is not the x87 rule's");
    // Cases with STRENGTH: 1 + 3 * 8 values, the strengths last.
    if (linuxOut.bits.size() == 1 + 3 * maxProfiles) {
      const std::size_t at = 1 + 2 * maxProfiles + static_cast<std::size_t>(q);
      const double strengthLinux = linux >= 0 ? edgeResponse(s53, linux) : 0.0;
      const double strength64 = model >= 0 ? modelResponse64(s64, model) : 0.0;
      tally.expect(linuxOut.bits[at] == bitsOf(strengthLinux),
                   where + ": the Linux strength is not the rule's");
      tally.expect(w64.bits[at] == bitsOf(strength64),
                   where + ": the 64-bit strength is not the x87 rule's");
    }

    // The two best responses (by the Linux samples) and whether they lie
    // within the bound of each other: only then may the picks differ.
    int first = -1, second = -1;
    for (int i = 3; i <= n - 4; ++i) {
      const double ri = edgeResponse(s53, i);
      if (first < 0 || ri > edgeResponse(s53, first)) {
        second = first;
        first = i;
      } else if (second < 0 || ri > edgeResponse(s53, second)) {
        second = i;
      }
    }
    const auto within = [&](int a, int b) {
      const double ra = a >= 0 ? edgeResponse(s53, a) : 0, rb = b >= 0 ? edgeResponse(s53, b) : 0;
      const double ta = a >= 0 ? responseBound(s53, bounds, a) : 0;
      const double tb = b >= 0 ? responseBound(s53, bounds, b) : 0;
      return std::fabs(ra - rb) <= ta + tb;
    };
    ++figures.profiles;
    if (first >= 0 && second >= 0 && within(first, second)) {
      ++figures.nearTies;
    }
    if (pick64 != pickLinux) {
      ++figures.picksDiffering;
      picksAgree = false;
      const int at64 = pick64 == 0 ? -1 : static_cast<int>(pick64) - 1000;
      tally.expect(within(linux, at64), where + ": picks " + std::to_string(linux) + " and " +
                                            std::to_string(at64) +
                                            " differ with responses farther apart than the bound");
    }
    costScale += (std::fabs(pickLinux) + std::fabs(ref)) * (std::fabs(pickLinux) + std::fabs(ref));
  }
  // The cost: d stored, then cost + d * d rounded once.
  double modelCost = 0.0;
  for (int q = 0; q < profiles; ++q) {
    const double d = static_cast<double>(static_cast<long double>(modelPicks[q]) - ref);
    modelCost =
        static_cast<double>(static_cast<long double>(modelCost) + static_cast<long double>(d) * d);
  }
  tally.expect(w64.bits[0] == bitsOf(modelCost),
               c.name + ": the 64-bit cost is not the x87 rule's");
  if (picksAgree) {
    const double units =
        std::fabs(fromBits(w64.bits[0]) - fromBits(linuxOut.bits[0])) / (unit * costScale);
    // d's rounding (twice at 64 bits), d * d and the additions, both builds.
    tally.expect(units <= 24, c.name + ": cost beyond the bound, " + std::to_string(units));
    if (units > figures.worstCostUnits) {
      figures.worstCostUnits = units;
    }
  }
}

// Linux copies a signalling NaN where nothing computes with it; x87 loads it
// and so quiets it, keeping the payload. Everything else matches.
void compareSignalling(const Case &c, const Output &linuxOut, const Output &win, const char *label,
                       Tally &tally) {
  const std::uint64_t snan = signallingNanBits;
  const std::uint64_t quiet = snan | quietBit;
  bool sawNaN = false;
  for (size_t k = 0; k < linuxOut.bits.size(); ++k) {
    const std::uint64_t expected = linuxOut.bits[k] == snan ? quiet : linuxOut.bits[k];
    sawNaN = sawNaN || expected == quiet;
    tally.expect(win.bits[k] == expected, c.name + " output " + std::to_string(k) + " at " + label +
                                              ": " + hex(win.bits[k]) + ", expected " +
                                              hex(expected));
  }
  tally.expect(sawNaN, c.name + ": no output carries the NaN");
}

bool sameBits(const Output &a, const Output &b) { return a.bits == b.bits; }

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <linux-dump> <win32-53-dump> <win32-64-dump>\n", argv[0]);
    return 2;
  }
  Dump linux, w53, w64;
  if (!readDump(argv[1], &linux) || !readDump(argv[2], &w53) || !readDump(argv[3], &w64)) {
    return 2;
  }
  Tally tally;
  Figures figures;
  const std::vector<Case> cases = precision::precisionCases();
  for (const Case &c : cases) {
    const Dump *dumps[] = {&linux, &w53, &w64};
    bool present = true;
    for (const Dump *d : dumps) {
      const auto found = d->find(c.name);
      present = present && found != d->end() && found->second.hash == precision::inputHash(c);
    }
    tally.expect(present, c.name + ": missing from a dump, or made from other inputs");
    if (!present) {
      continue;
    }
    const Output &l = linux[c.name], &a = w53[c.name], &b = w64[c.name];
    tally.expect(a.bits.size() == l.bits.size() && b.bits.size() == l.bits.size(),
                 c.name + ": output counts differ");
    if (a.bits.size() != l.bits.size() || b.bits.size() != l.bits.size()) {
      continue;
    }
    switch (c.expectation) {
      case precision::exactEverywhere:
        tally.expect(sameBits(a, l), c.name + ": 53-bit outputs differ from Linux");
        tally.expect(sameBits(b, l), c.name + ": 64-bit outputs differ from Linux");
        break;
      case precision::signallingNaN:
        compareSignalling(c, l, a, "53 bits", tally);
        compareSignalling(c, l, b, "64 bits", tally);
        break;
      case precision::samplesRoundedPerTerm:
        tally.expect(sameBits(a, l), c.name + ": 53-bit outputs differ from Linux");
        compareSamples(c, b, tally, figures);
        break;
      case precision::picksRoundedPerTerm:
        tally.expect(sameBits(a, l), c.name + ": 53-bit outputs differ from Linux");
        compareProfiles(c, l, b, tally, figures);
        break;
    }
  }
  // Unless some sample rounds differently, the 64-bit setting never reached
  // the modules and the run above proves nothing about it.
  tally.expect(figures.samplesDiffering > 0,
               "no sample differs at 64-bit precision: was the x87 setting applied?");

  std::printf(
      "cases: %zu; bisample samples compared at 64-bit precision: %ld, differing from "
      "Linux: %ld\n",
      cases.size(), figures.samplesCompared, figures.samplesDiffering);
  std::printf("bound: %.0f * 2^-53 * sum of w*|v|; worst seen: %.3f * 2^-53 * sum of w*|v|\n",
              precision::sampleBoundUnits, figures.worstUnits);
  std::printf("  at %s\n", figures.worstWhere.c_str());
  std::printf(
      "profcost profiles: %ld, with two best responses within the bound: %ld, picks "
      "differing: %ld; worst cost difference: %.3f * 2^-53 * sum (|pick|+|ref|)^2\n",
      figures.profiles, figures.nearTies, figures.picksDiffering, figures.worstCostUnits);
  std::printf("%d checks, %d failed\n", tally.checks, tally.failures);
  return tally.failures == 0 ? 0 : 1;
}
