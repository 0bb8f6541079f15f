// The rules of play: who eats whom, growth, steering, spawning odds and the decoration timing.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/Types.h"
#include "sprites/GameRules.h"

namespace {

// Builds a TFishBox from a position, the full picture size and the divisor; the cases below treat
// the drawn size as Width / Divisor by Height / Divisor.
TFishBox Box(double x, double y, int32_t w, int32_t h, int32_t div) {
  TFishBox b;
  b.X = x;
  b.Y = y;
  b.Width = w;
  b.Height = h;
  b.Divisor = div;
  return b;
}

// Largest fish class for a level: level + 2 up to level 5, then fixed at 8. For example, level 1
// gives 3, level 5 gives 7 and level 6 or later gives 8.
int MaxFishSizeOfLevel(int level) { return level < 6 ? level + 2 : 8; }

}  // namespace

// --- Who eats whom -------------------------------------------------------------------------------

TEST(SizeRules, NeverBothAndTheGapWhereNeitherEats) {
  // Exhaustive sweep of classes 1 to 8 against divisors 1 to 6 on both sides: 2304 pairings, each
  // checked against both predicates.
  for (int pc = 1; pc <= 8; ++pc)
    for (int pd = 1; pd <= 6; ++pd)
      for (int fc = 1; fc <= 8; ++fc)
        for (int fd = 1; fd <= 6; ++fd) {
          // The argument order differs: PlayerCanEat takes the player's class and divisor first,
          // while FishCanCatch takes the fish's first.
          const bool eat = PlayerCanEat(pc, pd, fc, fd);
          const bool caught = FishCanCatch(fc, fd, pc, pd);
          ASSERT_FALSE(eat && caught) << pc << "/" << pd << " vs " << fc << "/" << fd;
          // Only a bigger-class player exactly one divisor above the fish is safe from both.
          const bool gap = pc > fc && pd == fd + 1;
          // The set of pairings where neither side eats must equal the gap exactly. For example,
          // player 2/3 against fish 1/2 is in the gap, but 2/3 against 1/1 is not.
          ASSERT_EQ(!eat && !caught, gap) << pc << "/" << pd << " vs " << fc << "/" << fd;
        }
}

TEST(SizeRules, Table) {
  struct Case {
    int pc, pd, fc, fd;
    bool eat, caught;
  } cases[] = {
      {1, 3, 1, 3, true, false},   // equal: player wins ties
      {1, 3, 1, 2, false, true},   // equal class, smaller divisor fish
      {2, 3, 1, 2, false, false},  // higher class, one divisor above: neither
      {2, 3, 1, 1, false, true},   // higher class, two above: caught
      {2, 1, 1, 1, true, false},   // higher class, smaller divisor
      {1, 2, 3, 3, true, false},   // lower class, smaller divisor
      {1, 3, 3, 3, false, true},   // lower class, same divisor: caught
  };
  // Each row checks both predicates, so a row also pins down which side wins when both sizes
  // match.
  for (const auto& c : cases) {
    EXPECT_EQ(PlayerCanEat(c.pc, c.pd, c.fc, c.fd), c.eat) << c.pc << c.pd << c.fc << c.fd;
    EXPECT_EQ(FishCanCatch(c.fc, c.fd, c.pc, c.pd), c.caught) << c.pc << c.pd << c.fc << c.fd;
  }
}

// The player's drawn box spans x 100 to 130 and y 100 to 120, so its centre is (115, 110). The
// prey's centre is at its x + 15, y + 15.
TEST(Geometry, PlayerBitesOnlyInFrontOfItsMouth) {
  // Player 90 x 60 drawn at divisor 3 (30 x 20) at (100, 100); prey 30 x 30 at divisor 1.
  const TFishBox player = Box(100, 100, 90, 60, 3);
  struct Case {
    double x, y;
    bool right, left, bites;
  } cases[] = {
      {115, 95, true, false, true},   // prey centre 130 = player's right edge: in front
      {114, 95, true, false, false},  // centre 129: behind the mouth
      {115, 95, false, true, false},  // facing left, prey on the right
      {85, 95, false, true, true},    // centre 100 = player's left edge
      {86, 95, false, true, false},
      {115, 120, true, false, false},  // centre y 135 vs 110: 25 = (20 + 30) / 2, touching only
      {115, 119, true, false, true},
      {130, 95, true, false, false},   // centre 145 vs 115: 30 = (30 + 30) / 2, no overlap
      {115, 95, false, false, false},  // no mouth side, no bite
  };
  // A bite needs the prey centre at or beyond the edge on the mouth side and centre gaps strictly
  // under half the summed drawn sizes on each axis. That is why 25 and 30 exactly fail.
  for (const auto& c : cases)
    EXPECT_EQ(PlayerBites(player, c.right, c.left, Box(c.x, c.y, 30, 30, 1)), c.bites)
        << c.x << "," << c.y << " right=" << c.right;
}

// The fish's drawn box spans x 100 to 130 with centre y 115. The sign of its speed chooses which
// edge is the mouth.
TEST(Geometry, FishCatchesWithAThirdOfTheHeightsAndItsMouthSide) {
  // Fish 60 x 60 at divisor 2 (30 x 30) at (100, 100); player 30 x 30 at divisor 1.
  const TFishBox fish = Box(100, 100, 60, 60, 2);
  struct Case {
    double px, py, speed;
    bool caught;
  } cases[] = {
      {115, 100, 3, true},   // player centre 130 = fish's right edge
      {114, 100, 3, false},  // centre 129: beside the fish, not in its mouth
      {71, 100, -3, true},   // centre 86 <= fish left 100
      {86, 100, -3, false},  // centre 101
      {115, 119, 3, true},   // dy 19 < (30 + 30) / 3 = 20
      {115, 120, 3, false},  // dy 20: a third is not reached
      {115, 81, 3, true},    // above the fish: dy 19
      {115, 80, 3, false},   // dy 20
  };
  // Positive speed tests the player centre against the fish's right edge (>= 130); negative speed
  // tests it against the left edge (<= 100). Vertically, the centre gap must stay under a third of
  // the summed drawn heights.
  for (const auto& c : cases)
    EXPECT_EQ(FishCatches(fish, c.speed, Box(c.px, c.py, 30, 30, 1)), c.caught)
        << c.px << "," << c.py << " speed " << c.speed;
}

TEST(Scoring, PointsSoundsAndPenalty) {
  // Points indexed by divisor: 1 to 4 give 20, 15, 10 and 5, while 0, 5 and 6 give nothing.
  const int32_t points[] = {0, 20, 15, 10, 5, 0, 0};
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(MealPoints(d), points[d]) << d;
  // Divisors 1 to 3 each have their own sound name, and divisor 4 has none.
  EXPECT_STREQ(GulpSound(1), "Ham3");
  EXPECT_STREQ(GulpSound(2), "Ham2");
  EXPECT_STREQ(GulpSound(3), "Ham1");
  EXPECT_EQ(GulpSound(4), nullptr);
  // The penalty is subtracted and the result floors at zero: 51 - 50 = 1, while 30 - 50 and 0 - 50
  // both give 0 instead of wrapping.
  EXPECT_EQ(ScoreAfterPenalty(30, 50), 0u);
  EXPECT_EQ(ScoreAfterPenalty(50, 50), 0u);
  EXPECT_EQ(ScoreAfterPenalty(51, 50), 1u);
  EXPECT_EQ(ScoreAfterPenalty(0, 50), 0u);
}

// --- Growth --------------------------------------------------------------------------------------

TEST(Growth, EighteenMealsMakeALevel) {
  // A default-constructed TGrowth is the start of a level.
  TGrowth g;
  int grew = 0;
  // Within 17 meals the fish grows twice, never finishes the level, and ends with five meals
  // counted at divisor 1.
  for (int meal = 1; meal <= 17; ++meal) {
    const TGrowResult r = GrowStep(g);
    ASSERT_NE(r, TGrowResult::LevelDone) << meal;
    if (r == TGrowResult::Grew) ++grew;
  }
  EXPECT_EQ(grew, 2);
  EXPECT_EQ(g.SizeDivisor, 1);
  EXPECT_EQ(g.MealCount, 5);
  // The level-done step leaves MealCount and GrowCount as they were; it does not reset them.
  EXPECT_EQ(GrowStep(g), TGrowResult::LevelDone);  // the eighteenth
  EXPECT_EQ(g.MealCount, 5);
  EXPECT_EQ(g.GrowCount, 2);
  EXPECT_EQ(g.SizeDivisor, 1);
}

TEST(Growth, GrowthObjectSkipsTheMealCountAndDivisorNeverReachesZero) {
  // Passing false makes each step a growth without touching the meal count. Three such steps from
  // divisor 3 give Grew, Grew, then LevelDone at divisor 1.
  TGrowth g{3, 0, 3};
  EXPECT_EQ(GrowStep(g, false), TGrowResult::Grew);
  EXPECT_EQ(g.SizeDivisor, 2);
  EXPECT_EQ(g.MealCount, 0);
  EXPECT_EQ(GrowStep(g, false), TGrowResult::Grew);
  EXPECT_EQ(GrowStep(g, false), TGrowResult::LevelDone);
  EXPECT_EQ(g.SizeDivisor, 1);

  // Even from this state, a growth reports Grew but keeps the divisor at 1 rather than lowering it
  // further.
  TGrowth odd{5, 0, 1};  // reached only through meals taken while being swallowed
  EXPECT_EQ(GrowStep(odd), TGrowResult::Grew);
  EXPECT_EQ(odd.SizeDivisor, 1);
}

// --- Movement ------------------------------------------------------------------------------------

TEST(Steering, TopsOutAtTenAndAHalfAndDriftsBackInFortyTwoFrames) {
  // Holding one key for 21 frames takes the speed from 0 to 10.5, i.e. 0.5 a frame, and further
  // frames are clamped. Releasing it decays 0.25 a frame: 10.5 / 0.25 = 42 frames.
  double v = 0;
  for (int i = 0; i < 21; ++i) v = Steer(v, true, false);
  EXPECT_EQ(v, 10.5);
  for (int i = 0; i < 30; ++i) v = Steer(v, true, false);
  EXPECT_EQ(v, 10.5);
  int frames = 0;
  while (v != 0) {
    v = Steer(v, false, false);
    ++frames;
    // Guards the loop in case the decay never lands exactly on zero.
    ASSERT_LT(frames, 1000);
  }
  EXPECT_EQ(frames, 42);
  // From rest, 40 frames of the other key reach the same clamp, -10.5.
  for (int i = 0; i < 40; ++i) v = Steer(v, false, true);
  EXPECT_EQ(v, -10.5);
  // A speed smaller than one decay step snaps to exactly 0, and 0 stays 0.
  EXPECT_EQ(Steer(-0.25, false, false), 0);
  EXPECT_EQ(Steer(0, false, false), 0);
}

TEST(Steering, EdgesAndRoundingTiesToEven) {
  // A step is refused only at a bound when it points further out, and a zero step is always
  // refused.
  const double top = 63, bottom = 578;
  EXPECT_FALSE(MayStep(63, -1, top, bottom));
  EXPECT_TRUE(MayStep(63, 1, top, bottom));
  EXPECT_TRUE(MayStep(64, -1, top, bottom));
  EXPECT_FALSE(MayStep(578, 1, top, bottom));
  EXPECT_TRUE(MayStep(578, -0.5, top, bottom));
  EXPECT_FALSE(MayStep(63, 0, top, bottom));

  // A quarter pixel a frame never moves the fish; half a pixel stops on even coordinates.
  double y = 101;
  // Round ties to even: 101.25 rounds back to 101 on every frame, 101.5 goes up to 102, and 102.5
  // rounds down to 102.
  for (int i = 0; i < 10; ++i) y = Round(y + 0.25);
  EXPECT_EQ(y, 101);
  y = 101;
  y = Round(y + 0.5);
  EXPECT_EQ(y, 102);
  y = Round(y + 0.5);
  EXPECT_EQ(y, 102);
}

TEST(Movement, SwimCycleAndLeavingTheScreen) {
  // With a count of 6 the cycle is 0 to 4, then back to 0; a value past the cycle also wraps to 0.
  int32_t f = 6;  // a new fish starts past the cycle
  std::vector<int32_t> seen;
  for (int i = 0; i < 7; ++i) seen.push_back(f = NextSwimFrame(f, 6));
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1}));

  // With width 40, a leftward mover keeps crossing at x -41 but not -42, and a rightward mover at
  // 801 but not 802. Zero speed never counts as crossing.
  EXPECT_TRUE(StillCrossing(805, -3, 40));
  EXPECT_TRUE(StillCrossing(-41, -3, 40));
  EXPECT_FALSE(StillCrossing(-42, -3, 40));
  EXPECT_TRUE(StillCrossing(801, 3, 40));
  EXPECT_FALSE(StillCrossing(802, 3, 40));
  EXPECT_FALSE(StillCrossing(100, 0, 40));
}

TEST(Movement, CentringAndMouthPlacement) {
  // 75 / 3 / 2 = 12.5 rounds to 12 (even); 77 / 3 / 2 = 12.83 rounds to 13.
  EXPECT_EQ(CentredAt(400, 75, 3), 388);
  EXPECT_EQ(CentredAt(300, 77, 3), 287);

  const TFishBox player = Box(200, 100, 90, 60, 3);  // drawn 30 x 20
  const TFishBox prey = Box(0, 0, 50, 30, 4);        // drawn 12.5 x 7.5
  // Facing right, the prey's x is the player's right edge, 200 + 30. Its y centres the prey's
  // drawn height (7.5) on the player's (20).
  TPointF p = PreyInMouth(player, true, prey);
  EXPECT_EQ(p.X, 230);
  EXPECT_EQ(p.Y, 100 + Round(10 - 3.75));
  p = PreyInMouth(player, false, prey);
  EXPECT_EQ(p.X, 200 - 12);  // 12.5 rounds to 12

  const TFishBox eater = Box(300, 200, 120, 80, 2);  // drawn 60 x 40
  const TFishBox caught = Box(0, 0, 90, 60, 4);      // drawn 22.5 x 15
  // Positive speed places the player at the eater's right edge, 300 + 60. Negative speed places it
  // at the eater's x minus the caught fish's drawn width.
  p = PlayerAtEaterMouth(eater, 5, caught);
  EXPECT_EQ(p.X, 360);
  EXPECT_EQ(p.Y, Round(200 + 20 - 7.5));  // 212.5 -> 212
  p = PlayerAtEaterMouth(eater, -5, caught);
  EXPECT_EQ(p.X, Round(300 - 22.5));  // 277.5 -> 278
}

// --- Spawning ------------------------------------------------------------------------------------

TEST(Spawning, ObjectKindOdds) {
  // With a fixed seed the counts are repeatable. Kind 0 never appears; kind 1 has weight 7, kind 2
  // weight 1 and kinds 3 to 6 weight 25 each, out of 108.
  TRandom rng;
  rng.Seed(20260101);
  const int n = 1080000;
  int counts[7] = {};
  for (int i = 0; i < n; ++i) counts[DrawObjKind(rng)]++;
  EXPECT_EQ(counts[0], 0);
  EXPECT_NEAR(counts[1], n * 7 / 108, 1200);  // about 4.5 standard deviations
  EXPECT_NEAR(counts[2], n * 1 / 108, 500);
  for (int k = 3; k <= 6; ++k) EXPECT_NEAR(counts[k], n * 25 / 108, 2000) << k;
}

TEST(Spawning, FishDrawOrderIsClassDivisorSpeedSideHeight) {
  for (uint32_t seed : {1u, 77u, 123456u}) {
    for (int level : {1, 2, 7}) {
      // Generator b replays the expected sequence of draws by hand, so each field is checked
      // against the draw it should come from.
      TRandom a, b;
      a.Seed(seed);
      b.Seed(seed);
      const int maxSize = MaxFishSizeOfLevel(level);
      const TSpawn s = DrawFishSpawn(
          a, level, maxSize, [](int32_t c, bool left) { return 20 + 10 * c + (left ? 0 : 1); });
      const int c = 1 + b.Random(maxSize);
      int d;
      // Divisor ranges: level 1 allows 1 to 4, class 8 allows 1 or 2, class 7 allows 2 or 3, and
      // every other class allows 1 to 3.
      if (level == 1)
        d = 1 + b.Random(4);
      else if (c == 8)
        d = 1 + b.Random(2);
      else if (c == 7)
        d = 2 + b.Random(2);
      else
        d = 1 + b.Random(3);
      const int speed = c >= 4 ? 3 + b.Random(4) : 3 + b.Random(7);
      const bool left = b.Random(2) == 1;
      const int y = 65 + b.Random(515 - (20 + 10 * c + (left ? 0 : 1)));
      EXPECT_EQ(s.SizeClass, c);
      EXPECT_EQ(s.SizeDivisor, d);
      EXPECT_EQ(s.Speed, speed);
      EXPECT_EQ(s.FromLeft, left);
      EXPECT_EQ(s.Y, y);
      // Equal generator states prove DrawFishSpawn made no extra and no missing draws.
      EXPECT_EQ(a.State(), b.State());
    }
  }
}

TEST(Spawning, FishClassesAndDivisorsPerLevel) {
  TRandom rng;
  rng.Seed(99);
  // With a constant height of 100, every Y must lie between 65 and 479.
  const auto height = [](int32_t, bool) { return 100; };
  for (int level = 1; level <= 21; ++level) {
    const int maxSize = MaxFishSizeOfLevel(level);
    std::map<int, std::set<int>> divisorsOf;
    std::set<int> speedsSmall, speedsBig, ys;
    int fromLeft = 0;
    // 6000 spawns per level are enough for every class and allowed divisor to appear.
    for (int i = 0; i < 6000; ++i) {
      const TSpawn s = DrawFishSpawn(rng, level, maxSize, height);
      divisorsOf[s.SizeClass].insert(s.SizeDivisor);
      (s.SizeClass >= 4 ? speedsBig : speedsSmall).insert(s.Speed);
      ASSERT_GE(s.Y, 65);
      ASSERT_LE(s.Y, 579 - 100);
      fromLeft += s.FromLeft;
    }
    // Every class from 1 up to the level's maximum appears, and no other class does.
    ASSERT_EQ(static_cast<int>(divisorsOf.size()), maxSize) << "level " << level;
    EXPECT_EQ(divisorsOf.begin()->first, 1);
    EXPECT_EQ(divisorsOf.rbegin()->first, maxSize);
    for (const auto& [cls, divs] : divisorsOf) {
      std::set<int> want;
      if (level == 1)
        want = {1, 2, 3, 4};
      else if (cls == 8)
        want = {1, 2};
      else if (cls == 7)
        want = {2, 3};
      else
        want = {1, 2, 3};
      EXPECT_EQ(divs, want) << "level " << level << " class " << cls;
    }
    // Classes below 4 use speeds 3 to 9, and classes 4 and up use 3 to 6. Level 1's maximum is 3,
    // so the big-class set is only checked from level 2.
    EXPECT_EQ(speedsSmall, (std::set<int>{3, 4, 5, 6, 7, 8, 9})) << level;
    if (maxSize >= 4) {
      EXPECT_EQ(speedsBig, (std::set<int>{3, 4, 5, 6})) << level;
    }
    // Both sides must occur about equally, within 10% of half the 6000 spawns.
    EXPECT_NEAR(fromLeft, 3000, 300) << level;
  }
}

TEST(Spawning, ObjectAndBubbleDrawOrder) {
  TRandom a, b;
  a.Seed(4242);
  b.Seed(4242);
  // Objects draw kind, speed, side, then height, and always get divisor 1. The bubble draw that
  // follows reuses the same generator.
  const TSpawn s = DrawObjSpawn(a, [](int32_t kind) { return 30 + kind; });
  const int kind = DrawObjKind(b);
  EXPECT_EQ(s.Kind, kind);
  EXPECT_EQ(s.Speed, 3 + b.Random(7));
  EXPECT_EQ(s.FromLeft, b.Random(2) == 1);
  EXPECT_EQ(s.Y, 65 + b.Random(515 - (30 + kind)));
  EXPECT_EQ(s.SizeDivisor, 1);

  const TBubbleSpawn bs = DrawBubbleSpawn(a);
  EXPECT_EQ(bs.PlainPicture, b.Random(2) == 0);
  EXPECT_EQ(bs.X, 20 + b.Random(760));
  EXPECT_EQ(bs.Wobble, 3 + b.Random(7));
  EXPECT_EQ(bs.RiseSpeed, 1 + b.Random(3));
}

TEST(Spawning, TallPicturesDoNotBreakTheHeightDraw) {
  TRandom rng;
  rng.Seed(5);
  // A picture taller than 515 must still give a spawn, placed at Y 65.
  const TSpawn s = DrawObjSpawn(rng, [](int32_t) { return 600; });
  EXPECT_EQ(s.Y, 65);
}

// --- Decoration ----------------------------------------------------------------------------------

TEST(Bubbles, ZigzagBetweenTheWobbleLimitsAndPopAtTheLine) {
  // The bubble starts at its base X of 20 with a wobble of 9 and rises 3 a frame.
  TBubbleDrift b;
  b.X = 20;
  b.BaseX = 20;
  b.Wobble = 9;
  b.RiseSpeed = 3;
  std::vector<double> turns;
  double prevDir = b.DriftDir;
  int frames = 0;
  bool alive = true;
  while (alive) {
    const double before = b.X;
    alive = BubbleStep(b);
    ++frames;
    // Records the X from before the step in which the drift direction flipped.
    if (b.DriftDir != prevDir) turns.push_back(before);
    prevDir = b.DriftDir;
    // X must stay within base ± 10 in every frame, while the turns happen at 29 and 11, one short
    // of those limits.
    ASSERT_GE(b.X, 10);
    ASSERT_LE(b.X, 30);
  }
  EXPECT_EQ(frames, 150);  // 540 - 3 * 150 = 90
  EXPECT_EQ(b.Y, 90);
  ASSERT_GE(turns.size(), 3u);
  EXPECT_EQ(turns[0], 29);
  EXPECT_EQ(turns[1], 11);
  EXPECT_EQ(turns[2], 29);
}

TEST(Seaweed, StepsOnMultiplesOfItsPeriodOfTheWrappingCounter) {
  double pos = 0;
  std::vector<int> stepsAt;
  // An 8-bit counter wraps after 255.
  uint8_t counter = 0;
  for (int frame = 0; frame < 300; ++frame) {
    ++counter;
    // Steps happen when the counter is a multiple of 7: 7, 14 and so on up to 252 (36 steps). The
    // wrap to 0 is also a multiple, so that step comes after only 4 frames.
    const double next = SeaweedStep(pos, 1000, 7, counter);
    if (next != pos) stepsAt.push_back(counter);
    pos = next;
  }
  ASSERT_GE(stepsAt.size(), 38u);
  EXPECT_EQ(stepsAt[0], 7);
  EXPECT_EQ(stepsAt[35], 252);
  EXPECT_EQ(stepsAt[36], 0);  // the wrap gives one short gap
  EXPECT_EQ(stepsAt[37], 7);

  // The position advances modulo the frame count, so 3 + 1 with count 4 wraps to 0. Counter 13 is
  // not a multiple of 5, so the position stays at 2.
  EXPECT_EQ(SeaweedStep(3, 4, 5, 10), 0);  // last frame wraps to the first
  EXPECT_EQ(SeaweedStep(2, 4, 0, 13), 3);  // period 0 steps every frame
  EXPECT_EQ(SeaweedStep(2, 4, 5, 13), 2);
}
