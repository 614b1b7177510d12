#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bits.h"
#include "kernels.h"

namespace edgekit {
namespace {

const double positions[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// The pick and strength of one profile of samples, from slots that start at
// 0, and the position pickEdge returns for it.
struct Picked {
  double pick;
  double strength;
  int position;
};

Picked pickOf(const std::vector<double> &samples) {
  Picked picked = {0, 0, 0};
  picked.position = pickEdge(samples.data(), static_cast<int>(samples.size()), positions,
                             &picked.pick, &picked.strength);
  return picked;
}

TEST(EdgeResponse, FilterWeightsAndOrder) {
  const std::vector<double> rise = {0, 0, 0, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(edgeResponse(rise.data(), 3), 3);
  EXPECT_EQ(edgeResponse(rise.data(), 4), 3);
  EXPECT_EQ(edgeResponse(rise.data(), 5), 1);
  EXPECT_EQ(edgeResponse(rise.data(), 2), 1);
  // The centre sample carries no weight; a fall rates like a rise.
  EXPECT_EQ(edgeResponse(std::vector<double>{1, 2, 1e9, 4, 8}.data(), 2),
            std::fabs((1 + 2 * 2.0) - 2 * 4.0 - 8));
  // Evaluated as ((s0 + 2 s1) - 2 s3) - s4: 1e16 + 1 rounds to 1e16 first,
  // so the result is 0, where (s0 - s4) + 2 s1 would give 1.
  EXPECT_EQ(bitsOf(edgeResponse(std::vector<double>{1e16, 0.5, 0, 0, 1e16}.data(), 2)),
            bitsOf(0.0));
  EXPECT_TRUE(std::isnan(edgeResponse(std::vector<double>{NaN, 0, 0, 0, 0}.data(), 2)));
}

TEST(PickEdge, SearchAndTies) {
  // The position of the pick, counted from 0, or -1 for none; the pick is
  // then that element of P, or the slot's 0. The strength is the response
  // there: a step of height h responds 3 |h| (or the slot's 0).
  struct Case {
    const char *what;
    std::vector<double> samples;
    int position;
    double strength;
  };
  const Case cases[] = {
      {"seven samples: position 3 only", {0, 0, 0, 0, 1, 1, 1}, 3, 3},
      {"step of 2.5 responds 7.5", {0, 0, 0, 0, 2.5, 2.5, 2.5}, 3, 7.5},
      {"rising step: tie at 3 and 4 goes low", {0, 0, 0, 0, 1, 1, 1, 1, 1}, 3, 3},
      {"falling step rates alike", {1, 1, 1, 1, 0, 0, 0, 0, 0}, 3, 3},
      {"fall of 4 across zero responds 12", {3, 3, 3, 3, -1, -1, -1, -1}, 3, 12},
      {"later, stronger edge wins", {0, 0, 0, 0, 1, 1, 1, 5, 5, 5, 5}, 6, 12},
      {"six samples: nothing searched", {0, 0, 0, 5, 5, 5}, -1, 0},
      {"constant profile: no response above 0", {2, 2, 2, 2, 2, 2, 2, 2}, -1, 0},
      {"end samples are never searched", {0, 0, 0, 0, 0, 0, 0, 9}, -1, 0},
      {"NaN responses passed over", {0, 0, 0, 0, 0, NaN, 0, 1, 1, 1, 1, 1}, 5, 1},
      {"+Inf beats finite, first +Inf stays", {0, 0, 0, 0, Inf, Inf, Inf, Inf, Inf, Inf}, 3, Inf},
      {"+Inf later still beats finite", {0, 0, 0, 0, 1, 1, Inf, Inf, Inf, Inf}, 4, Inf},
  };
  for (const Case &c : cases) {
    const Picked picked = pickOf(c.samples);
    EXPECT_EQ(picked.position, c.position) << c.what;
    EXPECT_EQ(bitsOf(picked.pick), bitsOf(c.position < 0 ? 0.0 : positions[c.position])) << c.what;
    EXPECT_EQ(bitsOf(picked.strength), bitsOf(c.strength)) << c.what;
  }
}

TEST(PickEdge, LeavesTheSlotAloneWithoutAnEdge) {
  double slot = -7, strength = -9;
  const std::vector<double> flat(9, 1.0);
  pickEdge(flat.data(), 9, positions, &slot, &strength);
  EXPECT_EQ(slot, -7);
  EXPECT_EQ(strength, -9);
  // Fewer than seven samples: positionValues is never read.
  pickEdge(flat.data(), 6, nullptr, &slot, &strength);
  pickEdge(nullptr, 0, nullptr, &slot);
  EXPECT_EQ(slot, -7);
  EXPECT_EQ(strength, -9);
}

TEST(PickEdge, SignallingNanPickComesOutBitForBit) {
  double values[12];
  for (double &v : values) {
    v = 0;
  }
  values[3] = signallingNan;
  const std::vector<double> step = {0, 0, 0, 0, 1, 1, 1};
  double pick = 0;
  pickEdge(step.data(), 7, values, &pick);
  EXPECT_EQ(bitsOf(pick), bitsOf(signallingNan));
}

// Profiles laid along the rows of a row-per-profile image, so that profile q
// samples exactly image row q + 1 at whole-number points.
struct ProfileFixture {
  std::vector<double> image, x, y;
  int m, n;
};

ProfileFixture alongRows(const std::vector<std::vector<double>> &profiles) {
  ProfileFixture f;
  f.m = static_cast<int>(profiles.size());
  f.n = f.m == 0 ? 0 : static_cast<int>(profiles[0].size());
  f.image.resize(f.m * f.n);
  f.x.resize(f.m * f.n);
  f.y.resize(f.m * f.n);
  for (int q = 0; q < f.m; ++q) {
    for (int j = 0; j < f.n; ++j) {
      f.image[q + j * f.m] = profiles[q][j];
      f.x[q + j * f.m] = j + 1;
      f.y[q + j * f.m] = q + 1;
    }
  }
  return f;
}

double costOf(const ProfileFixture &f, double ref, double *picks, double *at = nullptr,
              double *strengths = nullptr) {
  return profileEdgeCost({f.m, f.n, f.x.data()}, f.y.data(), positions, &ref,
                         MatrixView{f.m, f.n, f.image.data()}, picks, at, strengths);
}

TEST(ProfileEdgeCost, CostOfOnePickAndOneMiss) {
  // The first profile picks 2.5, the second nothing: (2.5 - 1)^2 + (0 - 1)^2.
  ProfileFixture f = alongRows({{0, 0, 0, 0, 1, 1, 1}, {4, 4, 4, 4, 4, 4, 4}});
  double values[] = {0, 0, 0, 2.5};
  double picks[maxProfiles] = {};
  const double ref = 1;
  const double cost = profileEdgeCost({f.m, f.n, f.x.data()}, f.y.data(), values, &ref,
                                      MatrixView{f.m, f.n, f.image.data()}, picks);
  EXPECT_EQ(cost, 3.25);
  EXPECT_EQ(picks[0], 2.5);
  EXPECT_EQ(bitsOf(picks[1]), bitsOf(0.0));
}

TEST(ProfileEdgeCost, SlotsPastTheProfilesAreNeverWritten) {
  ProfileFixture f =
      alongRows({{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1, 1}, {9, 9, 9, 9, 9, 9, 9, 9}});
  double picks[maxProfiles];
  for (double &p : picks) {
    p = -1;
  }
  picks[2] = 0;  // a slot the caller zero-filled stays 0 without a pick
  costOf(f, 0, picks);
  const double expected[] = {40, 50, 0, -1, -1, -1, -1, -1};
  for (int q = 0; q < maxProfiles; ++q) {
    EXPECT_EQ(picks[q], expected[q]) << q;
  }
}

TEST(ProfileEdgeCost, NoProfilesOrTooShortToSearch) {
  double picks[maxProfiles] = {};
  // No profile: nothing but the counts is read, not even ref.
  EXPECT_EQ(bitsOf(profileEdgeCost({0, 51, nullptr}, nullptr, nullptr, nullptr,
                                   MatrixView{0, 0, nullptr}, picks)),
            bitsOf(0.0));
  ProfileFixture f = alongRows({{0, 0, 0, 9, 9, 9}, {9, 0, 9, 0, 9, 0}, {1, 2, 3, 4, 5, 6}});
  const double ref = -2.5;
  EXPECT_EQ(profileEdgeCost({f.m, f.n, f.x.data()}, f.y.data(), nullptr, &ref,
                            MatrixView{f.m, f.n, f.image.data()}, picks),
            3 * 6.25);
  for (double p : picks) {
    EXPECT_EQ(bitsOf(p), bitsOf(0.0));
  }
}

TEST(ProfileEdgeCost, EndPointsChangeNothing) {
  // Moving the first and last point of every profile anywhere, NaN included,
  // changes neither the picks nor the cost.
  ProfileFixture f = alongRows({{0, 0, 0, 0, 1, 1, 1, 1, 1}, {5, 5, 5, 5, 5, 3, 3, 3, 3}});
  double picks[maxProfiles] = {};
  const double cost = costOf(f, 45, picks);
  const double moves[][2] = {{NaN, NaN}, {1.5, 2}, {-4, 100}, {9, 1}};
  for (const auto &move : moves) {
    ProfileFixture g = f;
    for (int q = 0; q < g.m; ++q) {
      g.x[q] = move[0];
      g.y[q] = move[1];
      g.x[q + (g.n - 1) * g.m] = move[1];
      g.y[q + (g.n - 1) * g.m] = move[0];
    }
    double movedPicks[maxProfiles] = {};
    EXPECT_EQ(bitsOf(costOf(g, 45, movedPicks)), bitsOf(cost));
    for (int q = 0; q < maxProfiles; ++q) {
      EXPECT_EQ(bitsOf(movedPicks[q]), bitsOf(picks[q]));
    }
  }
}

TEST(ProfileEdgeCost, NanPointSamplesAsZero) {
  // The NaN point reads as 0 and makes the step: (2, 2, 2, 0, 0, 0, 0).
  ProfileFixture f = alongRows({{2, 2, 2, 2, 2, 2, 2}});
  for (int j = 3; j < 7; ++j) {
    f.x[j] = NaN;
  }
  double picks[maxProfiles] = {};
  const double cost = costOf(f, 0, picks);
  EXPECT_EQ(picks[0], 40);
  EXPECT_EQ(cost, 1600);
}

TEST(ProfileEdgeCost, ManyProfilesEachFollowTheRule) {
  // Any number of profiles, rated eight at a time: each one's pick and
  // position are pickEdge's on its own samples, and the cost sums them in
  // profile order. Profile q steps after sample 3 + q % 9 (q % 9 == 8: no
  // step, no pick) with a height that varies, so blocks of eight differ.
  const std::vector<double> p = {1.5, -2, 0.25, 3, 7, -1, 0.5, 9, 4, 11, 6.5, 13};
  for (int m : {9, 16, 17, 48, 200}) {
    std::vector<std::vector<double>> profiles(m, std::vector<double>(15));
    for (int q = 0; q < m; ++q) {
      for (int j = 0; j < 15; ++j) {
        profiles[q][j] = q % 9 != 8 && j > 3 + q % 9 ? 1 + 0.125 * (q % 5) : 0;
      }
    }
    ProfileFixture f = alongRows(profiles);
    const double ref = 2.75;
    std::vector<double> picks(m), at(m), strengths(m);
    const double cost = profileEdgeCost({f.m, f.n, f.x.data()}, f.y.data(), p.data(), &ref,
                                        MatrixView{f.m, f.n, f.image.data()}, picks.data(),
                                        at.data(), strengths.data());
    double expectedCost = 0;
    for (int q = 0; q < m; ++q) {
      double pick = 0, strength = 0;
      const int position = pickEdge(profiles[q].data(), 15, p.data(), &pick, &strength);
      EXPECT_EQ(bitsOf(picks[q]), bitsOf(pick)) << "M = " << m << ", profile " << q;
      EXPECT_EQ(at[q], position + 1) << "M = " << m << ", profile " << q;
      EXPECT_EQ(bitsOf(strengths[q]), bitsOf(strength)) << "M = " << m << ", profile " << q;
      expectedCost = expectedCost + (pick - ref) * (pick - ref);
    }
    EXPECT_EQ(bitsOf(cost), bitsOf(expectedCost)) << "M = " << m;
    // Without the picks asked for, the same cost.
    EXPECT_EQ(bitsOf(profileEdgeCost({f.m, f.n, f.x.data()}, f.y.data(), p.data(), &ref,
                                     MatrixView{f.m, f.n, f.image.data()}, nullptr)),
              bitsOf(expectedCost))
        << "M = " << m;
  }
}

TEST(ProfileEdgeCost, PositionsAndStrengthsOfPicksAndSlotsWithout) {
  // Positions are 1-based and strengths the response at the pick (a step of
  // 2 responds 6); a profile without a pick, and every slot past the
  // profiles, keeps what the caller put there.
  ProfileFixture f =
      alongRows({{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 2, 2, 2}, {9, 9, 9, 9, 9, 9, 9, 9}});
  double picks[maxProfiles] = {}, at[maxProfiles], strengths[maxProfiles];
  for (int q = 0; q < maxProfiles; ++q) {
    at[q] = -1;
    strengths[q] = -2;
  }
  at[2] = 0;
  strengths[2] = 0;
  const double cost = costOf(f, 0, picks, at, strengths);
  const double expectedAt[] = {4, 5, 0, -1, -1, -1, -1, -1};
  const double expectedStrengths[] = {3, 6, 0, -2, -2, -2, -2, -2};
  for (int q = 0; q < maxProfiles; ++q) {
    EXPECT_EQ(at[q], expectedAt[q]) << q;
    EXPECT_EQ(strengths[q], expectedStrengths[q]) << q;
  }
  // Asking for the strengths changes neither the picks nor the cost.
  double picksAlone[maxProfiles] = {};
  EXPECT_EQ(bitsOf(costOf(f, 0, picksAlone)), bitsOf(cost));
  for (int q = 0; q < maxProfiles; ++q) {
    EXPECT_EQ(bitsOf(picksAlone[q]), bitsOf(picks[q])) << q;
  }
}

}  // namespace
}  // namespace edgekit
