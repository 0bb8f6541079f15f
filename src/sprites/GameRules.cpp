// The rules of play shared by the gameplay sprites.
#include "sprites/GameRules.h"

#include <cmath>

#include "engine/Types.h"

// Both axes must overlap by less than half the summed drawn sizes. Then the prey's centre must lie
// at or past the edge the player faces. Example: player at X 0, width 100, divisor 2, gives pw 50,
// so facing right needs a prey centre of at least 50. With neither flag set it returns false.
bool PlayerBites(const TFishBox& player, bool facingRight, bool facingLeft, const TFishBox& prey) {
  const double pw = player.DrawnWidth(), ph = player.DrawnHeight();
  const double fw = prey.DrawnWidth(), fh = prey.DrawnHeight();
  if (!(std::fabs(player.CentreX() - prey.CentreX()) < (pw + fw) / 2)) return false;
  if (!(std::fabs(player.CentreY() - prey.CentreY()) < (ph + fh) / 2)) return false;
  if (facingRight && prey.CentreX() >= player.X + pw) return true;
  if (facingLeft && prey.CentreX() <= player.X) return true;
  return false;
}

// A larger divisor draws a fish smaller. Example: class 3 divisor 2 against class 3 divisor 2
// eats, but class 2 divisor 2 against class 3 divisor 2 does not.
bool PlayerCanEat(int playerClass, int playerDivisor, int fishClass, int fishDivisor) {
  if (playerClass >= fishClass) return playerDivisor <= fishDivisor;
  return playerDivisor < fishDivisor;
}

// A zero speed skips both side tests, so overlap alone decides.
bool FishCatches(const TFishBox& fish, double fishSpeedX, const TFishBox& player) {
  const double pw = player.DrawnWidth(), ph = player.DrawnHeight();
  const double fw = fish.DrawnWidth(), fh = fish.DrawnHeight();
  if (!(std::fabs(fish.CentreX() - player.CentreX()) < (fw + pw) / 2)) return false;
  // A third, not a half: a catch needs more vertical overlap than the player's own bite.
  if (!(std::fabs(fish.CentreY() - player.CentreY()) < (fh + ph) / 3)) return false;
  if (fishSpeedX > 0 && !(player.CentreX() >= fish.X + fw)) return false;
  if (fishSpeedX < 0 && !(player.CentreX() <= fish.X)) return false;
  return true;
}

// Unlike PlayerCanEat, an equal class with an equal divisor does not catch. A smaller class
// catches only if the player's divisor is at least two higher: fish class 2 divisor 1 catches
// player class 3 divisor 3.
bool FishCanCatch(int fishClass, int fishDivisor, int playerClass, int playerDivisor) {
  if (fishClass > playerClass) return fishDivisor <= playerDivisor;
  if (fishClass == playerClass) return fishDivisor < playerDivisor;
  return playerDivisor >= fishDivisor + 2;
}

// Divisors 5 and 6, and any value outside 1..4, score 0.
int32_t MealPoints(int preyDivisor) {
  switch (preyDivisor) {
    case 1:
      return 20;
    case 2:
      return 15;
    case 3:
      return 10;
    case 4:
      return 5;
    default:
      return 0;
  }
}

// Divisors 4 and above give nullptr, so callers must test before playing.
const char* GulpSound(int playerDivisor) {
  switch (playerDivisor) {
    case 1:
      return "Ham3";
    case 2:
      return "Ham2";
    case 3:
      return "Ham1";
    default:
      return nullptr;
  }
}

uint32_t ScoreAfterPenalty(uint32_t score, uint32_t penalty) {
  // Comparing first keeps the unsigned subtraction from wrapping: 30 minus 50 gives 0, and 50
  // minus 30 gives 20.
  return score <= penalty ? 0 : score - penalty;
}

// Each counted call adds a meal until there are five; the next call grows instead. From 0/0/3,
// calls one to five return Meal, the sixth sets divisor 2 and returns Grew, and after two growths
// the next would-be growth returns LevelDone.
TGrowResult GrowStep(TGrowth& g, bool countMeal) {
  if (countMeal && g.MealCount < 5) {
    ++g.MealCount;
    return TGrowResult::Meal;
  }
  // LevelDone changes nothing, so later calls keep returning it.
  if (g.GrowCount >= 2) return TGrowResult::LevelDone;
  // A meal taken while being swallowed can arrive at any divisor; never shrink the divisor to 0.
  if (g.SizeDivisor > 1) --g.SizeDivisor;
  g.MealCount = 0;
  ++g.GrowCount;
  return TGrowResult::Grew;
}

double Steer(double speed, bool towardsPlus, bool towardsMinus) {
  // Plus wins when both are held; from 10 one more step reaches 10.5.
  if (towardsPlus) return speed <= 10 ? speed + 0.5 : speed;
  if (towardsMinus) return speed >= -10 ? speed - 0.5 : speed;
  // Starting from 0, every change is 0.5 or 0.25, so the decay lands exactly on 0.
  if (speed < 0) return speed + 0.25;
  if (speed > 0) return speed - 0.25;
  return speed;
}

bool MayStep(double pos, double speed, double low, double high) {
  // Inside the band any speed may step; at or past an edge, a zero speed may not. Example: low 0,
  // pos 0 allows speed 2 but not -1.
  return (low < pos && pos < high) || (pos <= low && speed > 0) || (pos >= high && speed < 0);
}

int32_t NextSwimFrame(int32_t frame, int32_t patternCount) {
  // With 5 patterns the cycle is 0,1,2,3,0. Any frame at or above patternCount - 2, such as a
  // starting frame equal to the count, wraps to 0.
  return frame < patternCount - 2 ? frame + 1 : 0;
}

bool StillCrossing(double x, double speedX, int32_t drawnWidth) {
  // Example: width 40 gives a limit of -42. A zero speed is never crossing, so such a sprite
  // retires.
  const double leftLimit = -2.0 - drawnWidth;
  return (x > leftLimit && speedX < 0) || (x < 802 && speedX > 0);
}

double CentredAt(int32_t centre, int32_t size, int32_t divisor) {
  // Example: centre 400, size 100, divisor 2 gives 400 - 25 = 375.
  return centre - Round(static_cast<double>(size) / divisor / 2);
}

TPointF PreyInMouth(const TFishBox& player, bool facingRight, const TFishBox& prey) {
  TPointF p;
  // Only the offsets are rounded, so a fractional player X carries through.
  p.X = facingRight ? player.X + Round(player.DrawnWidth()) : player.X - Round(prey.DrawnWidth());
  p.Y = player.Y + Round(player.DrawnHeight() / 2 - prey.DrawnHeight() / 2);
  return p;
}

TPointF PlayerAtEaterMouth(const TFishBox& eater, double eaterSpeedX, const TFishBox& player) {
  TPointF p;
  // A zero speed counts as facing left. Unlike PreyInMouth, the whole sum is rounded.
  p.X =
      eaterSpeedX > 0 ? Round(eater.X + eater.DrawnWidth()) : Round(eater.X - player.DrawnWidth());
  p.Y = Round(eater.Y + eater.DrawnHeight() / 2 - player.DrawnHeight() / 2);
  return p;
}

// Every path makes exactly one divisor draw, so each spawn uses five draws in order. heightOf is
// asked before the height draw.
TSpawn DrawFishSpawn(TRandom& rng, int level, int maxFishSize, const TFishPatternHeight& heightOf) {
  TSpawn s;
  s.SizeClass = 1 + rng.Random(maxFishSize);
  // On level 1 the divisor range ignores the class; later levels give classes 8 and 7 their own
  // ranges.
  if (level == 1)
    s.SizeDivisor = 1 + rng.Random(4);
  else if (s.SizeClass == 8)
    s.SizeDivisor = 1 + rng.Random(2);
  else if (s.SizeClass == 7)
    s.SizeDivisor = 2 + rng.Random(2);
  else
    s.SizeDivisor = 1 + rng.Random(3);
  s.Speed = s.SizeClass >= 4 ? 3 + rng.Random(4) : 3 + rng.Random(7);
  s.FromLeft = rng.Random(2) == 1;
  s.Y = 65 + rng.Random(515 - heightOf(s.SizeClass, s.FromLeft));
  return s;
}

int32_t DrawObjKind(TRandom& rng) {
  // A kind of 1 or 2 forces a second draw, and a second 2 a third. A spawn therefore uses three to
  // five draws, which shifts every later draw.
  int32_t kind = 1 + rng.Random(6);
  if (kind == 1 || kind == 2) {
    kind = 1 + rng.Random(6);
    if (kind == 2) kind = 1 + rng.Random(6);
  }
  return kind;
}

TSpawn DrawObjSpawn(TRandom& rng, const TObjPatternHeight& heightOf) {
  TSpawn s;
  s.Kind = DrawObjKind(rng);
  // Objects are never shrunk when spawned; the speed range matches the small fish classes.
  s.SizeDivisor = 1;
  s.Speed = 3 + rng.Random(7);
  s.FromLeft = rng.Random(2) == 1;
  s.Y = 65 + rng.Random(515 - heightOf(s.Kind));
  return s;
}

TBubbleSpawn DrawBubbleSpawn(TRandom& rng) {
  TBubbleSpawn b;
  // Always four draws, in field order.
  b.PlainPicture = rng.Random(2) == 0;
  b.X = 20 + rng.Random(760);
  b.Wobble = static_cast<uint8_t>(3 + rng.Random(7));
  b.RiseSpeed = static_cast<int8_t>(1 + rng.Random(3));
  return b;
}

bool BubbleStep(TBubbleDrift& b) {
  // Example: BaseX 100, Wobble 3, starting at 100 moving right. X climbs to 103, turns, falls to
  // 97 and turns again.
  const int base = b.BaseX, wobble = b.Wobble;
  if (b.X >= base + wobble)
    b.DriftDir = -1;
  else if (b.X <= base - wobble)
    b.DriftDir = 1;
  b.X += b.DriftDir;
  b.Y -= b.RiseSpeed;
  // From the default Y of 540 at rise 1, this stays true for 449 frames.
  return b.Y > 90;
}

double SeaweedStep(double framePos, int32_t frameCount, uint8_t period, int32_t moveCount) {
  // Period 0 steps every frame. Otherwise, with period 3, it steps only on move counts 0, 3, 6 and
  // so on, wrapping after frameCount - 1.
  if (period != 0 && moveCount % period != 0) return framePos;
  return framePos < frameCount - 1 ? framePos + 1 : 0;
}
