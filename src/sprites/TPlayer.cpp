// The fish the user steers.
#include "sprites/TPlayer.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TFish.h"
#include "sprites/TSkelet.h"

namespace {

// Both effects end when the shared counter passes this many frames.
constexpr uint8_t kEffectFrames = 128;

// True while the input component reports that state as held this frame.
bool Held(int state) { return Form1->DXInput1.States.Contains(state); }

}  // namespace

TPlayer::TPlayer(TSprite* parent) : TImageSprite(parent) {
  SizeClass = 1;
  Image = &GameImage("R1Fish");
  Width = Image->Width();
  Height = Image->Height();
  SizeDivisor = 3;
  Centre();
  SetZ(0);
}

TPlayer::~TPlayer() {
  // Nobody may reach a freed player through the shared state.
  if (Form1 && Form1->Play.Player == this) Form1->Play.Player = nullptr;
}

void TPlayer::MoveSelf(int32_t) {
  // Nothing of the player moves while Timer2 runs or on any screen but "Game".
  if (Form1->Timer2.Enabled() || Form1->Run.CurrentScreen != "Game") return;
  // Invulnerability is counted first, so it runs down even while the player is being eaten or is
  // paralysed.
  if (Invulnerable) CountEffect(Invulnerable);
  if (BeingEaten) {
    BeSwallowed();
    return;
  }
  // Collisions are checked before the paralysis return, so a paralysed player can still be caught.
  Collision();
  if (Paralysed) {
    CountEffect(Paralysed);
    return;
  }
  // MoveTicks paces AdvanceSwimFrame, which steps only on multiples of 5.
  ++MoveTicks;
  StepVertically();
  SteerVertically();
  StepHorizontally();
  SteerHorizontally();
}

void TPlayer::DrawSelf() {
  TDirectDrawSurface* surface = TargetSurface(*this);
  if (!Shown || !surface || !Image) return;
  int alpha = 255;
  // Blinks while invulnerable: ticks 0..7 of each 16 draw at alpha 100 and ticks 8..15 at alpha
  // 150.
  if (Invulnerable) alpha = EffectTicks % 16 < 8 ? 100 : 150;
  // An open mouth always shows pattern 4, whatever the swim frame.
  const int pattern = MouthOpen ? 4 : static_cast<int>(RoundInt(FramePos));
  Image->DrawBlended(*surface, ShrunkRect(X, Y, *Image, SizeDivisor), pattern, alpha);
}

void TPlayer::HandleCollision(TSprite* other, bool&) {
  auto* fish = dynamic_cast<TFish*>(other);
  if (!fish || Invulnerable) return;
  // A fish already shrinking into the player's mouth catches nothing.
  if (fish->Swallowed) return;
  if (!FishCatches(fish->Box(), fish->SpeedX, Box())) return;
  if (!FishCanCatch(fish->SizeClass, fish->SizeDivisor, SizeClass, SizeDivisor)) return;
  // Checked last, so this applies only to a fish that could otherwise catch the player.
  if (Form1->Timer1.Enabled()) return;
  fish->MouthOpen = true;
  BeingEaten = true;
  // Respawn restores this divisor, undoing the shrinking of the pull.
  SavedDivisor = SizeDivisor;
  Eater = fish;
}

void TPlayer::GrowStep(bool countMeal) {
  TGrowth g{MealCount, GrowCount, SizeDivisor};
  const TGrowResult result = ::GrowStep(g, countMeal);
  // On LevelDone the counters are not copied back, so they keep their values from before this
  // meal.
  if (result == TGrowResult::LevelDone) {
    Form1->Play.LevelComplete = true;
    return;
  }
  if (result == TGrowResult::Grew) Form1->PlaySound("Big");
  MealCount = g.MealCount;
  GrowCount = g.GrowCount;
  SizeDivisor = g.SizeDivisor;
}

void TPlayer::LetGo() {
  if (Eater) Eater->MouthOpen = false;
  Eater = nullptr;
  BeingEaten = false;
}

TFishBox TPlayer::Box() const {
  TFishBox b;
  b.X = X;
  b.Y = Y;
  b.Width = Width;
  b.Height = Height;
  b.Divisor = SizeDivisor;
  return b;
}

void TPlayer::CountEffect(bool& effect) {
  // Starting from 0, the counter climbs to 129 over 129 calls, and the 130th call sees 129 > 128
  // and ends the effect. Invulnerable and Paralysed use this one counter.
  if (EffectTicks > kEffectFrames) {
    EffectTicks = 0;
    effect = false;
  } else {
    ++EffectTicks;
  }
}

void TPlayer::BeSwallowed() {
  // The player shrinks one step a frame: from divisor 3 it goes to 4, 5 and 6, and the next frame
  // respawns it or ends the game.
  if (SizeDivisor <= 5) {
    ++SizeDivisor;
    // An eater that has left play leaves the player where it is for the rest of the sequence.
    if (Eater) {
      const TPointF p = PlayerAtEaterMouth(Eater->Box(), Eater->SpeedX, Box());
      X = p.X;
      Y = p.Y;
    }
  } else if (Lives > 0) {
    Respawn();
  } else {
    Die();
  }
}

void TPlayer::Respawn() {
  Form1->PlaySound("Ham2");
  Form1->PlaySound("Die");
  Form1->Timer2.SetEnabled(true);
  Invulnerable = true;
  // LetGo closes the eater's mouth before the player vanishes and is centred.
  LetGo();
  Shown = false;
  --Lives;
  SizeDivisor = SavedDivisor;
  SpeedX = 0;
  SpeedY = 0;
  Centre();
}

void TPlayer::Die() {
  Form1->StopAllSounds();
  Form1->PlaySound("Ham2");
  // The new screen "Scelet" makes MoveSelf return from now on, so the player stays hidden while
  // the skeleton rises.
  Form1->Play.Skeleton = new TSkelet(&Form1->Engine());
  Shown = false;
  Form1->Run.CurrentScreen = "Scelet";
}

void TPlayer::StepVertically() {
  // The lower limit uses the drawn height; a picture 90 high at divisor 3 gives 598 - 30 = 568.
  const double bottom = 598 - Image->Height() / SizeDivisor;
  if (MayStep(Y, SpeedY, 63, bottom)) Y = Round(Y + SpeedY);
}

void TPlayer::SteerVertically() {
  TPlayState& play = Form1->Play;
  if (Held(StateUp) || play.MouseSteerUp) {
    // The mouse request is consumed here, so one request steers for one frame only.
    play.MouseSteerUp = false;
    LastUp = true;
    LastDown = false;
    SpeedY = Steer(SpeedY, false, true);
  } else if (Held(StateDown) || play.MouseSteerDown) {
    play.MouseSteerDown = false;
    LastDown = true;
    LastUp = false;
    SpeedY = Steer(SpeedY, true, false);
  } else {
    SpeedY = Steer(SpeedY, false, false);
  }
}

void TPlayer::StepHorizontally() {
  const double right = 798 - Image->Width() / SizeDivisor;
  if (MayStep(X, SpeedX, 2, right)) X = Round(X + SpeedX);
}

void TPlayer::SteerHorizontally() {
  TPlayState& play = Form1->Play;
  if (Held(StateRight) || play.MouseSteerRight) {
    play.MouseSteerRight = false;
    // The picture is chosen again each frame from the direction and SizeClass, so it always
    // matches the current size class.
    Image = &GameImage(FishPictureName(true, SizeClass));
    FacingRight = true;
    FacingLeft = false;
    AdvanceSwimFrame();
    SpeedX = Steer(SpeedX, true, false);
  } else if (Held(StateLeft) || play.MouseSteerLeft) {
    play.MouseSteerLeft = false;
    Image = &GameImage(FishPictureName(false, SizeClass));
    FacingLeft = true;
    FacingRight = false;
    AdvanceSwimFrame();
    SpeedX = Steer(SpeedX, false, true);
  } else {
    // With no input in any direction, the swim animation rests on frame 0.
    if (!LastUp && !LastDown) FramePos = 0;
    SpeedX = Steer(SpeedX, false, false);
  }
}

void TPlayer::AdvanceSwimFrame() {
  // The frame advances only when MoveTicks is a multiple of 5, a fifth of the frame rate.
  if (MoveTicks % 5 == 0) SwimFrame = NextSwimFrame(SwimFrame, Image->PatternCount());
  FramePos = SwimFrame;
}

void TPlayer::Centre() {
  // Centres the drawn, divided size on the point (400, 300).
  X = CentredAt(400, Width, SizeDivisor);
  Y = CentredAt(300, Height, SizeDivisor);
}
