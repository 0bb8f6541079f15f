// The random generator: deterministic, in range, and evenly spread.
#include <gtest/gtest.h>

#include "engine/Random.h"

TEST(Random, SameSeedSameSequenceAndInRange) {
  TRandom a, b;
  a.Seed(12345);
  b.Seed(12345);
  int counts[7] = {};
  for (int i = 0; i < 70000; ++i) {
    int v = a.Random(7);
    ASSERT_EQ(v, b.Random(7));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    counts[v]++;
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
  EXPECT_EQ(a.Random(0), 0);
  EXPECT_EQ(a.Random(1), 0);
}
