// The rules of play shared by the gameplay sprites, as plain functions over plain values.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Random.h"

// Who eats whom, how a fish grows, how things steer and drift: everything the player, the enemy
// fish, the objects and the bubbles decide from numbers alone. The sprite classes feed their
// fields in and store the answers back, so these rules can be checked without a form or pictures.

// A fish-shaped box: top-left corner, picture size and the shrink factor it is drawn with.
struct TFishBox {
  double X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  int32_t Divisor = 1;

  double DrawnWidth() const { return static_cast<double>(Width) / Divisor; }
  double DrawnHeight() const { return static_cast<double>(Height) / Divisor; }
  double CentreX() const { return X + DrawnWidth() / 2; }
  double CentreY() const { return Y + DrawnHeight() / 2; }
};

struct TPointF {
  double X = 0, Y = 0;
};

// --- Eating and being eaten ----------------------------------------------------------------------

// The player's bite: the boxes overlap by half their summed drawn sizes and the prey's centre lies
// in front of the mouth on the side the player faces.
bool PlayerBites(const TFishBox& player, bool facingRight, bool facingLeft, const TFishBox& prey);
// The player is big enough to swallow a fish of that class and divisor.
bool PlayerCanEat(int playerClass, int playerDivisor, int fishClass, int fishDivisor);
// An enemy's catch: horizontal overlap of half the summed widths, vertical overlap of a third of
// the summed heights, and the player's centre past the mouth on the side the fish swims towards.
bool FishCatches(const TFishBox& fish, double fishSpeedX, const TFishBox& player);
// The fish is big enough to catch the player.
bool FishCanCatch(int fishClass, int fishDivisor, int playerClass, int playerDivisor);

// Points for swallowing an enemy of that divisor (20, 15, 10, 5; nothing for smaller fish).
int32_t MealPoints(int preyDivisor);
// The gulp sound for the player's divisor ("Ham3", "Ham2", "Ham1"), or nullptr when silent.
const char* GulpSound(int playerDivisor);
// A plain score after a lost-points object: never below zero.
uint32_t ScoreAfterPenalty(uint32_t score, uint32_t penalty);

// --- Growth --------------------------------------------------------------------------------------

struct TGrowth {
  uint8_t MealCount = 0;    // meals at the current size, 0..5
  uint8_t GrowCount = 0;    // growth steps in this level, 0..2
  uint8_t SizeDivisor = 3;  // 1..6
};

enum class TGrowResult { Meal, Grew, LevelDone };

// One meal's worth of growth. A growth object skips the meal count (countMeal false).
TGrowResult GrowStep(TGrowth& g, bool countMeal = true);

// --- Movement ------------------------------------------------------------------------------------

// Steering along one axis: half a pixel per frame towards the held direction while the speed is at
// most 10 in size, a quarter back towards rest when nothing is held.
double Steer(double speed, bool towardsPlus, bool towardsMinus);
// Whether the player may step along an axis: inside the band, or at an edge moving back inwards.
bool MayStep(double pos, double speed, double low, double high);
// The swim cycle uses patterns 0 .. patternCount - 2; the last pattern is not part of it.
int32_t NextSwimFrame(int32_t frame, int32_t patternCount);
// Whether a sprite crossing the screen is still on its way (otherwise it has left and retires).
bool StillCrossing(double x, double speedX, int32_t drawnWidth);
// Top-left coordinate that centres a picture of that size, shrunk by the divisor, on a point.
double CentredAt(int32_t centre, int32_t size, int32_t divisor);

// Where a swallowed fish or object sits while it shrinks into the player's mouth.
TPointF PreyInMouth(const TFishBox& player, bool facingRight, const TFishBox& prey);
// Where a caught player sits: in front of the eater's mouth, centred on it.
TPointF PlayerAtEaterMouth(const TFishBox& eater, double eaterSpeedX, const TFishBox& player);

// --- Spawning ------------------------------------------------------------------------------------

// Parameters of a new enemy fish or object, drawn from the generator in the game's fixed order.
struct TSpawn {
  int32_t SizeClass = 1;  // fish only
  int32_t Kind = 0;       // objects only
  int32_t SizeDivisor = 1;
  int32_t Speed = 0;  // size of the speed; the sign comes from the side
  bool FromLeft = false;
  int32_t Y = 0;
};

// Pattern height of the picture a new fish of that class takes on that side.
using TFishPatternHeight = std::function<int32_t(int32_t sizeClass, bool fromLeft)>;
using TObjPatternHeight = std::function<int32_t(int32_t kind)>;

// Draws in order: class, divisor, speed, side, height.
TSpawn DrawFishSpawn(TRandom& rng, int level, int maxFishSize, const TFishPatternHeight& heightOf);
// Kinds 1 and 2 are made rarer by re-draws: odds 7/108, 1/108, then 25/108 for each of 3..6.
int32_t DrawObjKind(TRandom& rng);
// Draws in order: kind (with its re-draws), speed, side, height.
TSpawn DrawObjSpawn(TRandom& rng, const TObjPatternHeight& heightOf);

// --- Decoration ----------------------------------------------------------------------------------

// A rising bubble's drift state.
struct TBubbleDrift {
  double X = 0, Y = 540;
  uint16_t BaseX = 0;
  uint8_t Wobble = 3;
  int8_t DriftDir = 1;
  int8_t RiseSpeed = 1;
};

struct TBubbleSpawn {
  bool PlainPicture = true;  // "Puzir" rather than "Puziri"
  int32_t X = 20;
  uint8_t Wobble = 3;
  int8_t RiseSpeed = 1;
};

// Draws in order: picture, X, wobble, rise speed.
TBubbleSpawn DrawBubbleSpawn(TRandom& rng);
// One frame of a bubble in play: zigzag and rise. False when it has reached the pop line.
bool BubbleStep(TBubbleDrift& b);

// One frame of a seaweed plant: it steps when the frame counter is a multiple of its period.
double SeaweedStep(double framePos, int32_t frameCount, uint8_t period, int32_t moveCount);
