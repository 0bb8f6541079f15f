// An enemy fish.
#include "sprites/TFish.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TPlayer.h"

TFish::TFish(TSprite* parent) : TCrosser(parent) {
  TPlayState& play = Form1->Play;
  // A fish from the left faces right; the height is that of the picture it will show.
  const TSpawn s = DrawFishSpawn(Form1->Rng, play.LevelNumber, play.MaxFishSize,
                                 [](int32_t sizeClass, bool fromLeft) {
                                   return GameImage(FishPictureName(fromLeft, sizeClass)).Height();
                                 });
  // The right-facing picture sets Width and Height, and these stay when a fish from the right
  // swaps pictures below.
  TakePicture(s.SizeClass);
  SizeDivisor = static_cast<uint8_t>(s.SizeDivisor);
  if (s.FromLeft) {
    // Starts just off the left edge. Example: width 100, divisor 3 gives -33 - 5 = -38.
    X = -(Width / SizeDivisor) - 5;
    SpeedX = s.Speed;
  } else {
    // Starts past 802, but StillCrossing tests only against the left limit for left movers.
    X = 805;
    SpeedX = -s.Speed;
    Image = &GameImage(FishPictureName(false, SizeClass));
  }
  Y = s.Y;
  SetZ(5);
  SpawnLevel = play.LevelNumber;
  Swallowed = false;
}

TFish::TFish(TSprite* parent, int32_t sizeClass, int32_t sizeDivisor, double x, double y,
             double speedX)
    : TCrosser(parent) {
  TakePicture(sizeClass);
  // Clamps to 1..6: 0 becomes 1, and 9 becomes 6.
  SizeDivisor = static_cast<uint8_t>(sizeDivisor < 1 ? 1 : sizeDivisor > 6 ? 6 : sizeDivisor);
  SpeedX = speedX;
  if (speedX < 0) Image = &GameImage(FishPictureName(false, SizeClass));
  X = x;
  Y = y;
  SetZ(5);
  SpawnLevel = Form1->Play.LevelNumber;
}

// Keeps the player from holding a pointer to a destroyed fish.
TFish::~TFish() { ForgetAsEater(); }

void TFish::MoveSelf(int32_t) {
  TPlayState& play = Form1->Play;
  // Kill does not return, so the running check below still decides whether this frame acts.
  if (!PlayShown()) Kill();
  if (play.LevelNumber != SpawnLevel) Kill();
  if (!PlayRunning()) return;
  TPlayer* player = play.Player;
  // The mouth stays open only while the player is being eaten.
  if (!player || !player->BeingEaten) MouthOpen = false;
  if (Swallowed) {
    ShrinkIntoMouth(player);
    return;
  }
  Cross(false);
}

void TFish::DrawSelf() {
  TDirectDrawSurface* surface = TargetSurface(*this);
  if (!surface || !Image) return;
  // Pattern 4 is the open-mouth picture; otherwise the rounded swim frame is drawn.
  const int pattern = MouthOpen ? 4 : static_cast<int>(RoundInt(FramePos));
  Image->DrawStretched(*surface, ShrunkRect(X, Y, *Image, SizeDivisor), pattern);
}

void TFish::HandleCollision(TSprite* other, bool&) {
  auto* player = dynamic_cast<TPlayer*>(other);
  if (!player) return;
  // Geometry is tested first, then size; both must pass.
  if (!PlayerBites(player->Box(), player->FacingRight, player->FacingLeft, Box())) return;
  if (!PlayerCanEat(player->SizeClass, player->SizeDivisor, SizeClass, SizeDivisor)) return;
  // Points follow the fish's own divisor.
  AddPoints(MealPoints(SizeDivisor));
  player->MouthOpen = true;
  // The gulp follows the size before the growth step.
  if (const char* gulp = GulpSound(player->SizeDivisor)) Form1->PlaySound(gulp);
  player->GrowStep();
  // The next MoveSelf shrinks this fish instead of crossing.
  Swallowed = true;
}

void TFish::Retire() {
  // A fish already removed (by a level or screen change) no longer counts in FishCount.
  if (IsDead) return;
  uint8_t& count = Form1->Play.FishCount;
  if (count > 0) --count;
  ForgetAsEater();
  Kill();
}

void TFish::TakePicture(int32_t sizeClass) {
  SizeClass = static_cast<uint8_t>(sizeClass);
  Image = &GameImage(FishPictureName(true, sizeClass));
  Width = Image->Width();
  Height = Image->Height();
  // Starting at PatternCount makes the first NextSwimFrame wrap to 0.
  SwimFrame = Image->PatternCount();
}

void TFish::ForgetAsEater() {
  // Form1 may already be gone when a fish is destroyed.
  if (!Form1) return;
  TPlayer* player = Form1->Play.Player;
  if (player && player->Eater == this) player->Eater = nullptr;
}
