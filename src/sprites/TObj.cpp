// A floating object.
#include "sprites/TObj.h"

#include <string>

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TBonus.h"
#include "sprites/TPlayer.h"

namespace {

// Builds the picture name from the kind, so kind 3 gives "Obj3".
std::string ObjPictureName(int32_t kind) { return "Obj" + std::to_string(kind); }

}  // namespace

TObj::TObj(TSprite* parent) : TCrosser(parent) {
  // The draw learns each kind's picture height through the lambda, and the kind it returns is then
  // loaded by TakePicture.
  const TSpawn s = DrawObjSpawn(
      Form1->Rng, [](int32_t kind) { return GameImage(ObjPictureName(kind)).Height(); });
  TakePicture(s.Kind);
  if (s.FromLeft) {
    // An object from the left starts just past the left edge: with Width 40 it starts at X = -45
    // and moves right at the drawn speed. One from the right starts at 805 and moves left at the
    // same speed.
    X = -Width - 5;
    SpeedX = s.Speed;
  } else {
    X = 805;
    SpeedX = -s.Speed;
  }
  Y = s.Y;
  SetZ(5);
  // Lets MoveSelf retire the object once play moves on to another level.
  SpawnLevel = Form1->Play.LevelNumber;
  Swallowed = false;
}

TObj::TObj(TSprite* parent, int32_t kind, double x, double y, double speedX)
    : TCrosser(parent) {
  // Clamps the kind into 1..6, so 0 becomes 1 and 9 becomes 6, and only Obj1..Obj6 are ever asked
  // for.
  TakePicture(kind < 1 ? 1 : kind > 6 ? 6 : kind);
  X = x;
  Y = y;
  SpeedX = speedX;
  SetZ(5);
  SpawnLevel = Form1->Play.LevelNumber;
}

void TObj::MoveSelf(int32_t) {
  // Neither check returns, so both may call Retire in one frame; FRetired makes the second call do
  // nothing.
  if (!PlayShown()) Retire();
  if (Form1->Play.LevelNumber != SpawnLevel) Retire();
  if (!PlayRunning()) return;
  // A swallowed object no longer crosses; it only shrinks towards the player's mouth.
  if (Swallowed) {
    ShrinkIntoMouth(Form1->Play.Player);
    return;
  }
  Cross(true);
}

void TObj::DrawSelf() {
  TDirectDrawSurface* surface = TargetSurface(*this);
  if (!surface || !Image) return;
  Image->DrawStretched(*surface, ShrunkRect(X, Y, *Image, SizeDivisor),
                       static_cast<int>(RoundInt(FramePos)));
}

void TObj::HandleCollision(TSprite* other, bool&) {
  auto* player = dynamic_cast<TPlayer*>(other);
  if (!player) return;
  if (!PlayerBites(player->Box(), player->FacingRight, player->FacingLeft, Box())) return;
  // The effect comes before Swallowed is set, so it runs in the frame of the bite.
  ApplyEffect(*player);
  player->MouthOpen = true;
  // Read after the effect: a growth object has already made the player bigger.
  if (const char* gulp = GulpSound(player->SizeDivisor)) Form1->PlaySound(gulp);
  Swallowed = true;
}

void TObj::Retire() {
  if (FRetired) return;
  FRetired = true;
  uint8_t& count = Form1->Play.ObjCount;
  // ObjCount is unsigned 8-bit, so this guard keeps it from wrapping from 0 to 255.
  if (count > 0) --count;
  Kill();
}

void TObj::TakePicture(int32_t kind) {
  Kind = static_cast<uint8_t>(kind);
  Image = &GameImage(ObjPictureName(kind));
  Width = Image->Width();
  Height = Image->Height();
  SwimFrame = Image->PatternCount();
  // Divisor 1 draws the object at full picture size through ShrunkRect.
  SizeDivisor = 1;
}

void TObj::ApplyEffect(TPlayer& player) {
  TPlayState& play = Form1->Play;
  // The score is kept XOR-masked in the play state. It is unmasked here, changed by the case, and
  // masked again at the end, so kinds that leave it alone store it unchanged.
  uint32_t score = play.MaskedScore ^ kScoreMask;
  switch (Kind) {
    case 1:
      player.GrowStep(false);
      break;
    case 2:
      // Extra lives stop at 3.
      if (player.Lives < 3) ++player.Lives;
      break;
    case 3:
      if (play.BonusIcon) play.BonusIcon->Image = &GameImage("MParalich");
      // While Timer1 runs, TPlayer::HandleCollision lets no fish catch the player.
      Form1->Timer1.SetEnabled(true);
      break;
    case 4:
      score += 50;
      break;
    case 5:
      if (play.BonusIcon) play.BonusIcon->Image = &GameImage("Paralich");
      player.Paralysed = true;
      // Restarts the shared counter, so the paralysis runs its full length from 0.
      player.EffectTicks = 0;
      break;
    case 6:
      score = ScoreAfterPenalty(score, 50);
      Form1->PlaySound("Aaaa");
      break;
  }
  play.MaskedScore = score ^ kScoreMask;
}

