// The profile kernels, profileEdgeCost on every instruction-set path this
// processor runs, within their limits (any number of profiles, here up to
// three blocks of maxProfiles and a part, or up to 129 blocks either side of a
// block boundary, of at most 51 samples) on any image, points,
// P and R, with every array exactly sized: Y of M * N, P of N - 3 (none below
// 7 samples), R of 1 (none without a profile). Checks each response against
// the five-tap formula, each pick against the first strict maximum above 0
// (an element of P at a searched position, or the untouched 0), its position
// and strength, the unused slots, and the cost against the picks it was made
// of, with and without the picks, positions and strengths asked for.
#include <cstddef>
#include <cstdint>

#include "fuzz_values.h"
#include "kernels.h"
#include "reference.h"

using namespace edgekit;  // the kernels under test

namespace {

// An element of P at a searched position 3 .. count - 4, by its bits.
bool isSearchedElementOfP(double pick, const double *positionValues, int count) {
  for (int i = 3; i + 3 < count; ++i) {
    if (bitsOf(pick) == bitsOf(positionValues[i])) {
      return true;
    }
  }
  return false;
}

void requireResponses(const double *samples, int count) {
  for (int i = 2; i + 2 < count; ++i) {
    const double response = edgeResponse(samples, i);
    if (!sameResult(response, referenceResponse(samples, i))) {
      fuzzFailure("edge response", response, referenceResponse(samples, i));
    }
    FUZZ_REQUIRE(std::isnan(response) || !std::signbit(response), "a response is NaN or >= +0");
  }
}

// The pick and strength slots after pickEdge, from slots holding `before`
// and `strengthBefore`, and the position pickEdge returned.
void requirePick(const double *samples, int count, const double *positionValues, double before,
                 double pick, double strengthBefore, double strength, int picked) {
  const int position = referencePickPosition(samples, count);
  const double expected = position < 0 ? before : positionValues[position];
  if (bitsOf(pick) != bitsOf(expected)) {
    fuzzFailure("pick", pick, expected);
  }
  const double expectedStrength =
      position < 0 ? strengthBefore : referenceResponse(samples, position);
  if (bitsOf(strength) != bitsOf(expectedStrength)) {
    fuzzFailure("strength", strength, expectedStrength);
  }
  FUZZ_REQUIRE(position < 0 || strength > 0, "a pick's strength is above 0");
  FUZZ_REQUIRE(picked == position, "pickEdge returns the position of its pick, or -1");
  FUZZ_REQUIRE(bitsOf(pick) == bitsOf(before) || isSearchedElementOfP(pick, positionValues, count),
               "a pick is an element of P at a searched position, or the slot is left alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  // Up to three blocks and a part, so that every block boundary is crossed,
  // and now and then one further on: a last block one short, whole or of one.
  int profiles = input.ConsumeIntegralInRange(0, 3 * maxProfiles + 1);
  if (input.ConsumeIntegralInRange(0, 15) == 0) {
    profiles =
        maxProfiles * input.ConsumeIntegralInRange(4, 128) + input.ConsumeIntegralInRange(-1, 1);
  }
  const int count = input.ConsumeIntegralInRange(0, maxProfileSamples);
  const std::int32_t rows = input.ConsumeIntegralInRange(0, 8);
  const std::int32_t cols = input.ConsumeIntegralInRange(0, 8);

  const std::size_t elements = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const ExactDoubles pixels = exactDoubles(elements);
  for (std::size_t k = 0; k < elements; ++k) {
    pixels[k] = fuzzElement(input);
  }
  const std::size_t points = static_cast<std::size_t>(profiles) * static_cast<std::size_t>(count);
  const ExactDoubles x = exactDoubles(points);
  const ExactDoubles y = exactDoubles(points);
  for (std::size_t k = 0; k < points; ++k) {
    x[k] = fuzzCoordinate(input, cols);
    y[k] = fuzzCoordinate(input, rows);
  }
  const ExactDoubles positionValues = exactDoubles(count >= 7 ? count - 3 : 0);
  for (std::size_t k = 0; k < positionValues.count; ++k) {
    positionValues[k] = fuzzElement(input);
  }
  const ExactDoubles ref = exactDoubles(profiles >= 1 ? 1 : 0);
  if (ref.count > 0) {
    ref[0] = fuzzElement(input);
  }

  // Responses and picks on samples straight from the fuzzer, where NaN, Inf
  // and ties are easier to reach than through the image.
  const ExactDoubles direct = exactDoubles(count);
  for (int j = 0; j < count; ++j) {
    direct[j] = fuzzElement(input);
  }
  requireResponses(direct.data(), count);
  const double before = fuzzElement(input);
  const double strengthBefore = fuzzElement(input);
  double pick = before;
  double strength = strengthBefore;
  const int picked = pickEdge(direct.data(), count, positionValues.data(), &pick, &strength);
  requirePick(direct.data(), count, positionValues.data(), before, pick, strengthBefore, strength,
              picked);

  // The whole kernel, on each path (-1: the dispatching entry).
  const MatrixView xView = {profiles, count, x.data()};
  const MatrixView image = {rows, cols, pixels.data()};
  const ReferenceImage referenceImage = {rows, cols, pixels.data()};
  const std::size_t slots = profiles > maxProfiles ? profiles : maxProfiles;
  const ExactDoubles expectedPicks = exactDoubles(slots);
  const ExactDoubles expectedPositions = exactDoubles(slots);
  const ExactDoubles expectedStrengths = exactDoubles(slots);
  const double expectedCost = referenceEdgeCost(
      x.data(), y.data(), profiles, count, positionValues.data(), ref.data(), referenceImage,
      expectedPicks.data(), expectedPositions.data(), expectedStrengths.data());
  // How many of the picks, their positions and their strengths are asked for,
  // in that order: 0 none, 3 all.
  const int wanted = input.ConsumeIntegralInRange(0, 3);
  for (int path = -1; path < kernelPathCount; ++path) {
    if (path >= 0 && !kernelPathAvailable(static_cast<KernelPath>(path))) {
      continue;
    }
    const ExactDoubles picks = exactDoubles(slots);
    const ExactDoubles positions = exactDoubles(slots);
    const ExactDoubles strengths = exactDoubles(slots);
    double *picksOut = wanted >= 1 ? picks.data() : nullptr;
    double *positionsOut = wanted >= 2 ? positions.data() : nullptr;
    double *strengthsOut = wanted >= 3 ? strengths.data() : nullptr;
    const double cost = path < 0
                            ? profileEdgeCost(xView, y.data(), positionValues.data(), ref.data(),
                                              image, picksOut, positionsOut, strengthsOut)
                            : profileEdgeCostOn(static_cast<KernelPath>(path), xView, y.data(),
                                                positionValues.data(), ref.data(), image, picksOut,
                                                positionsOut, strengthsOut);
    for (std::size_t q = 0; q < slots; ++q) {
      const bool ofAProfile = q < static_cast<std::size_t>(profiles);
      if (wanted >= 1 && bitsOf(picks[q]) != bitsOf(expectedPicks[q])) {
        fuzzFailure(ofAProfile ? "pick of a profile" : "pick slot past the profiles", picks[q],
                    expectedPicks[q]);
      }
      FUZZ_REQUIRE(
          bitsOf(picks[q]) == 0 || isSearchedElementOfP(picks[q], positionValues.data(), count),
          "a pick is an element of P at a searched position, or +0.0");
      if (wanted >= 2 && bitsOf(positions[q]) != bitsOf(expectedPositions[q])) {
        fuzzFailure(ofAProfile ? "pick position of a profile" : "position slot past the profiles",
                    positions[q], expectedPositions[q]);
      }
      FUZZ_REQUIRE(positions[q] == 0 ||
                       (positions[q] >= 4 && positions[q] <= count - 3 &&
                        bitsOf(positionValues[static_cast<std::size_t>(positions[q] - 1)]) ==
                            bitsOf(picks[q])),
                   "a pick position is 0 or a searched 1-based position whose P is the pick");
      if (wanted >= 3 && bitsOf(strengths[q]) != bitsOf(expectedStrengths[q])) {
        fuzzFailure(ofAProfile ? "strength of a profile" : "strength slot past the profiles",
                    strengths[q], expectedStrengths[q]);
      }
      FUZZ_REQUIRE(wanted < 3 || (strengths[q] > 0) == (positions[q] > 0),
                   "a profile has a strength above 0 exactly where it has a pick position");
    }
    if (!sameResult(cost, expectedCost)) {
      fuzzFailure("cost of the picks", cost, expectedCost);
    }
    FUZZ_REQUIRE(profiles > 0 || bitsOf(cost) == 0, "no profile costs +0.0");
  }
  return 0;
}
