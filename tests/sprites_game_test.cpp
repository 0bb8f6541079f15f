// The gameplay sprites inside a real form on the headless platform: catching and being caught,
// the swallowed sequences, object effects, the counters, the icons, the skeleton and decoration.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Application.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"
#include "sprites/TAsk.h"
#include "sprites/TBonus.h"
#include "sprites/TFish.h"
#include "sprites/TFon.h"
#include "sprites/TLifes.h"
#include "sprites/TMenuB.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"
#include "sprites/TPuzir.h"
#include "sprites/TSkelet.h"
#include "sprites/TSklt1.h"
#include "sprites/TSklt2.h"
#include "sprites/TVodorosl.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// A picture of solid white patterns laid side by side.
void AddPicture(TPictureCollection& list, const std::string& name, int pw, int ph, int patterns) {
  // Each picture is one row of equal patterns, so it is patterns times the pattern width wide;
  // every pixel is white, which lets drawing checks tell a drawn sprite (kWhite) from the cleared
  // surface (0).
  TPictureCollectionItem& it = list.Add();
  it.SetName(name);
  it.PatternWidth = pw;
  it.PatternHeight = ph;
  it.Picture.ClassName = "TDIB";
  it.Picture.Width = pw * patterns;
  it.Picture.Height = ph;
  it.Picture.BitCount = 24;
  it.Picture.Pixels.assign(static_cast<size_t>(pw) * patterns * ph, kWhite);
}

// Fish of class n are (60 + 30n) x (30 + 15n) with six patterns: R1Fish is 90 x 45.
int FishWidth(int n) { return 60 + 30 * n; }
// For example class 3 gives 150 x 75 and class 8 gives 300 x 150.
int FishHeight(int n) { return 30 + 15 * n; }

class GameSprites : public ::testing::Test {
 protected:
  // Every test starts from a freshly built form; table-driven tests call Build again for each
  // case.
  void SetUp() override { Build(); }

  // A fresh form in play, level 1, with a centred player.
  void Build() {
    // The old form is destroyed and the sound log emptied before the next form is made, so no
    // sprite or sound from an earlier case carries into the next.
    Form.reset();
    Sounds.clear();
    Form = std::make_unique<TForm1>(Plat.Platform(), App);
    // Each played sound name is appended here for Played and the exact-sequence checks; sound has
    // to be switched on for anything to be logged.
    Form->SoundLog = &Sounds;
    Form->Settings.SoundOn = true;
    for (int n = 1; n <= 8; ++n) {
      AddPicture(Form->GameImgs, "R" + std::to_string(n) + "Fish", FishWidth(n), FishHeight(n), 6);
      AddPicture(Form->GameImgs, "L" + std::to_string(n) + "Fish", FishWidth(n), FishHeight(n), 6);
    }
    for (int k = 1; k <= 6; ++k) AddPicture(Form->GameImgs, "Obj" + std::to_string(k), 40, 40, 4);
    for (const char* icon : {"Lifes", "Sklt1", "Sklt2", "MParalich", "Paralich"})
      AddPicture(Form->GameImgs, icon, 20, 20, 1);
    AddPicture(Form->GameImgs, "Skelet", 100, 80, 1);
    AddPicture(Form->GameImgs, "Puzir", 10, 10, 1);
    AddPicture(Form->GameImgs, "Puziri", 12, 12, 1);
    for (const char* weed : {"Vodorosl1", "Vodorosl2", "Vodorosl3"})
      AddPicture(Form->GameImgs, weed, 30, 100, 4);
    for (const char* menu : {"FonGame1", "FonGame2", "FonMenu"})
      AddPicture(Form->DXImageList1, menu, 800, 600, 1);
    AddPicture(Form->DXImageList1, "Qtns", 380, 260, 1);
    AddPicture(Form->DXImageList1, "Start", 50, 30, 1);
    // The lists are initialised and restored only once all their pictures are added.
    Form->GameImgs.Initialize(true);
    Form->GameImgs.Restore();
    Form->DXImageList1.Initialize(true);
    Form->DXImageList1.Restore();
    // Waves are registered by name only; the tests check which names were played, not any audio.
    for (const char* wave : {"Ham1", "Ham2", "Ham3", "Die", "Big", "Over", "Aaaa", "Level"})
      Form->DXWaveList1.Add().SetName(wave);

    // A fixed seed makes the sprites' random choices repeat from run to run.
    Form->Rng.Seed(1234);
    Form->Run.CurrentScreen = "Game";
    Form->Play.LevelNumber = 1;
    Form->Play.MaxFishSize = 3;
    Form->Play.FishLimit = 11;
    Player = Form->Play.Player = new TPlayer(&Form->Engine());
  }

  // One frame of the sprite passes: move, free the dead (and draw when asked).
  void Frame(bool draw = false) {
    // The counter is raised before Move, so the first frame after Build moves with counter 1.
    ++Form->Run.FrameCounter;
    Form->Engine().Move(Form->Run.FrameCounter);
    // Freeing right after the move means a sprite that dies in a frame is gone before the next
    // one.
    Form->Engine().FreeDead();
    if (draw) {
      // Clearing to 0 first makes any pixel that no sprite touched read 0.
      Form->DXDraw1.Surface().Fill(0);
      Form->Engine().Draw();
    }
  }

  bool Played(const std::string& name) const {
    return std::find(Sounds.begin(), Sounds.end(), name) != Sounds.end();
  }

  int CountOf(const char* cls) {
    int n = 0;
    for (TSprite* s : Form->Engine().Children()) {
      // typeid names are implementation-defined, so the class is found as a substring of the name;
      // sprites marked dead but not yet freed are skipped.
      const std::string name = typeid(*s).name();
      if (name.find(cls) != std::string::npos && !s->IsDead) ++n;
    }
    return n;
  }

  uint32_t Pixel(int x, int y) { return Form->DXDraw1.Surface().Row(y)[x]; }

  // A class-3 fish swimming right whose mouth holds the centred player (385, 292; 30 x 15 drawn).
  TFish* PredatorAtPlayer() {
    // The fish is counted first so that its retirement brings FishCount back to zero rather than
    // below it.
    ++Form->Play.FishCount;
    // The 150 x 75 fish at (240, 262) spans x 240 to 390 and y 262 to 337, overlapping the
    // player's drawn box at x 385 to 415, y 292 to 307.
    return TFish::CreateAt(&Form->Engine(), 3, 1, 240, 262, 3);
  }

  // Where something of drawn size w x h sits with its centre just in front of the right-facing
  // player's mouth, vertically centred on it.
  double PreyX(double w) const {
    // With the starting player (X 385, width 90, divisor 3) the mouth is at 385 + 30 + 1 = 416, so
    // a 40-wide object gets X 396.
    return Player->X + double(Player->Width) / Player->SizeDivisor + 1 - w / 2;
  }
  double PreyY(double h) const {
    // Likewise 292 + 15 / 2 - h / 2; a 40-high object gets Y 279.5.
    return Player->Y + double(Player->Height) / Player->SizeDivisor / 2 - h / 2;
  }

  THeadlessPlatform Plat{"/nonexistent/"};
  TApplication App{Plat.Clock, &Plat};
  std::unique_ptr<TForm1> Form;
  std::vector<std::string> Sounds;
  TPlayer* Player = nullptr;
};

}  // namespace

// --- The player being caught ---------------------------------------------------------------------

TEST_F(GameSprites, PlayerStartsCentredAtAThirdOfItsSize) {
  // The player uses R1Fish, 90 x 45, drawn at a third, 30 x 15, so X is 400 - 30 / 2.
  EXPECT_EQ(Player->Width, 90);
  EXPECT_EQ(Player->Height, 45);
  EXPECT_EQ(Player->X, 400 - 15);
  EXPECT_EQ(Player->Y, 300 - 8);  // 7.5 rounds to the even 8
  EXPECT_EQ(Player->Z(), 0);
  EXPECT_EQ(Player->Lives, 3);
}

TEST_F(GameSprites, CaughtPlayerShrinksForThreeFramesAndRespawnsInTheFourth) {
  TFish* fish = PredatorAtPlayer();
  // The first frame makes the catch, the next three raise the divisor from 4 to 6, and the fifth
  // respawns the player.
  Frame();
  ASSERT_TRUE(Player->BeingEaten);
  EXPECT_EQ(Player->Eater, fish);
  EXPECT_TRUE(fish->MouthOpen);
  EXPECT_EQ(Player->SavedDivisor, 3);
  for (int div = 4; div <= 6; ++div) {
    Frame();
    EXPECT_EQ(Player->SizeDivisor, div);
    // Held in front of the eater's mouth (the fish moved on after the player in each frame).
    EXPECT_EQ(Player->X, Round(fish->X - 3 + 150));
  }
  Frame();
  EXPECT_FALSE(Player->BeingEaten);
  EXPECT_EQ(Player->Lives, 2);
  EXPECT_EQ(Player->SizeDivisor, 3);
  EXPECT_TRUE(Player->Invulnerable);
  EXPECT_FALSE(Player->Shown);
  EXPECT_FALSE(fish->MouthOpen);
  EXPECT_TRUE(Form->Timer2.Enabled());
  // Back at the starting position with the divisor restored; Ham2 marks the catch and Die the
  // respawn, and nothing else is played.
  EXPECT_EQ(Player->X, 385);
  EXPECT_EQ(Player->Y, 292);
  EXPECT_EQ(Sounds, (std::vector<std::string>{"Ham2", "Die"}));
}

TEST_F(GameSprites, EaterLeavingDuringTheSequenceLeavesThePlayerWhereItIs) {
  TFish* fish = PredatorAtPlayer();
  Frame();
  ASSERT_EQ(Player->Eater, fish);
  fish->X = 900;  // off the right edge: it retires on its next move and is freed
  Frame();
  EXPECT_EQ(Player->Eater, nullptr);
  // The retiring fish was counted, so the count returns to zero, and the player no longer points
  // at the freed eater.
  EXPECT_EQ(Form->Play.FishCount, 0);
  const double x = Player->X, y = Player->Y;
  Frame();
  // The sequence goes on without an eater: divisor 4 in the frame the fish left, 5 now, then two
  // frames reach 6 and the respawn.
  EXPECT_EQ(Player->SizeDivisor, 5);
  EXPECT_EQ(Player->X, x);
  EXPECT_EQ(Player->Y, y);
  Frame();
  Frame();
  EXPECT_FALSE(Player->BeingEaten);
  EXPECT_EQ(Player->Lives, 2);
}

TEST_F(GameSprites, NoCatchWhileInvulnerableOrWhileEnemiesAreParalysed) {
  Player->Invulnerable = true;
  PredatorAtPlayer();
  Frame();
  EXPECT_FALSE(Player->BeingEaten);

  Player->Invulnerable = false;
  Player->EffectTicks = 0;
  // With Timer1 running a catch is refused; it happens in the first frame after Timer1 stops.
  Form->Timer1.SetEnabled(true);
  Frame();
  EXPECT_FALSE(Player->BeingEaten);
  Form->Timer1.SetEnabled(false);
  Frame();
  EXPECT_TRUE(Player->BeingEaten);
}

TEST_F(GameSprites, LastLifeRaisesTheSkeletonWhichOpensGameOver) {
  // With no lives left the fifth frame, where a respawn would come, raises the skeleton instead.
  Player->Lives = 0;
  PredatorAtPlayer();
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_EQ(Form->Run.CurrentScreen, "Scelet");
  TSkelet* skeleton = Form->Play.Skeleton;
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->X, 400 - 100);
  EXPECT_EQ(skeleton->Y, 600);
  EXPECT_FALSE(Player->Shown);
  EXPECT_TRUE(Played("Ham2"));
  // Die belongs to an ordinary respawn and is not played on the last life.
  EXPECT_FALSE(Played("Die"));

  // The stop line is 300 - 80 / 2 = 260: (600 - 260) / 10 = 34 frames, paused or not.
  Form->Timer2.SetEnabled(true);
  // Thirty-three steps of 10 bring the skeleton to Y 270, one short of the stop line, so the
  // screen is still Scelet; the 34th reaches 260.
  for (int i = 0; i < 33; ++i) Frame();
  EXPECT_EQ(Form->Run.CurrentScreen, "Scelet");
  EXPECT_EQ(CountOf("TFish"), 0);  // the fish left with the game screen
  Frame();
  EXPECT_EQ(Form->Run.CurrentScreen, "GameOver");
  EXPECT_EQ(Form->Play.Skeleton, nullptr);
  ASSERT_NE(Form->Run.QuestionBox, nullptr);
  EXPECT_EQ(Form->Run.QuestionBox->Z(), 11);
  EXPECT_TRUE(Form->Play.GameFinished);
  EXPECT_TRUE(Form->Play.Paused);
  EXPECT_TRUE(Form->Timer2.Enabled());
  EXPECT_TRUE(Form->Timer3.Enabled());
  EXPECT_TRUE(Played("Over"));
}

// --- The player swallowing -----------------------------------------------------------------------

TEST_F(GameSprites, SwallowedFishScoresByItsDivisorAndShrinksAway) {
  struct Case {
    int divisor;
    uint32_t points;
  } cases[] = {{1, 20}, {2, 15}, {3, 10}, {4, 5}};
  for (const auto& c : cases) {
    Build();
    Player->SizeDivisor = 1;  // big enough for every divisor of class 1
    // Class 1 is 90 x 45, so a divisor-2 fish is drawn 45 x 22.5 and PreyX and PreyY centre it on
    // the mouth.
    const double w = 90.0 / c.divisor, h = 45.0 / c.divisor;
    ++Form->Play.FishCount;
    TFish* fish = TFish::CreateAt(&Form->Engine(), 1, c.divisor, PreyX(w), PreyY(h), -3);
    Frame();
    ASSERT_TRUE(fish->Swallowed) << c.divisor;
    EXPECT_EQ(Form->Play.Score(), c.points);
    EXPECT_TRUE(Player->MouthOpen);
    EXPECT_EQ(Player->MealCount, 1);
    EXPECT_TRUE(Played("Ham3"));
    int frames = 0;
    // A swallowed fish keeps shrinking for some frames before it is freed; the loop counts them,
    // capped at 10.
    while (CountOf("TFish") > 0) {
      Frame();
      ASSERT_LT(++frames, 10);
    }
    // That is 7 - divisor frames, six for divisor 1 and three for divisor 4, and the player's
    // mouth has closed by then.
    EXPECT_EQ(frames, 6 - c.divisor + 1);
    EXPECT_FALSE(Player->MouthOpen);
    EXPECT_EQ(Form->Play.FishCount, 0);
  }
}

TEST_F(GameSprites, LastMealOfALevelStartsTheNextOneWhenTheFishHasShrunk) {
  Player->SizeDivisor = 1;
  // With two grows and five meals done, this meal completes level 1.
  Player->GrowCount = 2;
  Player->MealCount = 5;
  ++Form->Play.FishCount;
  TFish::CreateAt(&Form->Engine(), 1, 4, PreyX(90.0 / 4), PreyY(45.0 / 4), -3);
  Frame();
  EXPECT_TRUE(Form->Play.LevelComplete);
  EXPECT_EQ(Player->MealCount, 5);
  EXPECT_EQ(Form->Play.LevelNumber, 1);
  // The divisor-4 fish takes three frames to vanish; only then does level 2 begin.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Form->Play.LevelNumber, 2);
  EXPECT_FALSE(Form->Play.LevelComplete);
}

// --- Objects -------------------------------------------------------------------------------------

TEST_F(GameSprites, ObjectEffects) {
  // divisorAfter starts from the player's divisor 3; gulp names the swallow sound and extra
  // another sound that must also play, or nullptr.
  struct Case {
    int kind;
    uint32_t scoreBefore;
    uint8_t lives, growCount;
    uint32_t scoreAfter;
    uint8_t livesAfter, divisorAfter;
    bool levelComplete, timer1, paralysed;
    const char* gulp;
    const char* extra;
  } cases[] = {
      {1, 0, 3, 0, 0, 3, 2, false, false, false, "Ham2", "Big"},
      {1, 0, 3, 2, 0, 3, 3, true, false, false, "Ham1", nullptr},
      {2, 0, 3, 0, 0, 3, 3, false, false, false, "Ham1", nullptr},
      {2, 0, 1, 0, 0, 2, 3, false, false, false, "Ham1", nullptr},
      {3, 0, 3, 0, 0, 3, 3, false, true, false, "Ham1", nullptr},
      {4, 7, 3, 0, 57, 3, 3, false, false, false, "Ham1", nullptr},
      {5, 0, 3, 0, 0, 3, 3, false, false, true, "Ham1", nullptr},
      {6, 30, 3, 0, 0, 3, 3, false, false, false, "Ham1", "Aaaa"},
      {6, 51, 3, 0, 1, 3, 3, false, false, false, "Ham1", "Aaaa"},
  };
  // Reading the rows: kind 1 grows the player to divisor 2 with Big, or completes the level when
  // GrowCount is 2; kind 2 adds a life (1 to 2, 3 stays 3); kind 3 starts Timer1; kind 4 adds 50;
  // kind 5 paralyses the player; kind 6 takes 50 off, stopping at 0 (30 to 0, 51 to 1).
  for (const auto& c : cases) {
    Build();
    // The bonus icon has to exist because kinds 3 and 5 set its image, checked at the end.
    Form->Play.BonusIcon = new TBonus(&Form->Engine());
    Form->Play.SetScore(c.scoreBefore);
    Player->Lives = c.lives;
    Player->GrowCount = c.growCount;
    ++Form->Play.ObjCount;
    // Object pictures are 40 x 40 and drawn at full size, so PreyX(40) and PreyY(40) centre them
    // on the mouth.
    TObj* obj = TObj::CreateAt(&Form->Engine(), c.kind, PreyX(40), PreyY(40), -3);
    Frame();
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " score " + std::to_string(c.scoreBefore));
    ASSERT_TRUE(obj->Swallowed);
    EXPECT_EQ(Form->Play.Score(), c.scoreAfter);
    EXPECT_EQ(Player->Lives, c.livesAfter);
    EXPECT_EQ(Player->SizeDivisor, c.divisorAfter);
    EXPECT_EQ(Form->Play.LevelComplete, c.levelComplete);
    EXPECT_EQ(Form->Timer1.Enabled(), c.timer1);
    EXPECT_EQ(Player->Paralysed, c.paralysed);
    EXPECT_TRUE(Player->MouthOpen);
    EXPECT_TRUE(Played(c.gulp));
    if (c.extra) {
      EXPECT_TRUE(Played(c.extra));
    }
    if (c.kind == 3 || c.kind == 5) {
      EXPECT_EQ(Form->Play.BonusIcon->Image->Name(), c.kind == 3 ? "MParalich" : "Paralich");
    }
  }
}

TEST_F(GameSprites, CountersNeverWrapBelowZero) {
  // Screen and level change in the same frame: the object retires once.
  Form->Play.ObjCount = 2;
  // Counted once, yet both the change to Menu and the change to level 2 would retire it in this
  // frame; the count must drop by one only.
  TObj::CreateAt(&Form->Engine(), 4, 500, 100, -3);
  Form->Run.CurrentScreen = "Menu";
  Form->Play.LevelNumber = 2;
  Frame();
  EXPECT_EQ(Form->Play.ObjCount, 1);

  // Things that were never counted leave without taking the counters below zero.
  Form->Run.CurrentScreen = "Game";
  Form->Play.ObjCount = 0;
  Form->Play.FishCount = 0;
  // These move right from X 900, past the edge, and were never counted, so their retirement must
  // leave both counters at 0.
  TObj::CreateAt(&Form->Engine(), 4, 900, 100, 3);
  TFish::CreateAt(&Form->Engine(), 1, 2, 900, 400, 3);
  Frame();
  EXPECT_EQ(Form->Play.ObjCount, 0);
  EXPECT_EQ(Form->Play.FishCount, 0);
  EXPECT_EQ(CountOf("TObj") + CountOf("TFish"), 0);
}

TEST_F(GameSprites, FishAndObjectsFreezeWhileEnemiesAreParalysedButCanStillBeEaten) {
  Form->Timer1.SetEnabled(true);
  // Far from the player and given a speed, yet its X stays 100 while Timer1 runs.
  TFish* far = TFish::CreateAt(&Form->Engine(), 1, 3, 100, 100, 5);
  Player->SizeDivisor = 1;
  TFish* prey = TFish::CreateAt(&Form->Engine(), 1, 2, PreyX(45), PreyY(22.5), -3);
  Frame();
  EXPECT_EQ(far->X, 100);
  EXPECT_TRUE(prey->Swallowed);
}

// --- Steering ------------------------------------------------------------------------------------

TEST_F(GameSprites, HeldKeysAndPointerFlagsSteer) {
  // Twenty-one frames of 0.5 each bring SpeedX to 10.5.
  Form->DXInput1.States.Include(StateRight);
  for (int i = 0; i < 21; ++i) Frame();
  EXPECT_EQ(Player->SpeedX, 10.5);
  EXPECT_TRUE(Player->FacingRight);
  Form->DXInput1.States.Exclude(StateRight);
  // One frame holding left turns the player round, shows L1Fish and takes 0.5 off the speed,
  // leaving 10.0.
  Form->DXInput1.States.Include(StateLeft);
  Frame();
  EXPECT_TRUE(Player->FacingLeft);
  EXPECT_EQ(Player->Image->Name(), "L1Fish");
  EXPECT_EQ(Player->SpeedX, 10.0);
  Form->DXInput1.States.Clear();

  // A pointer flag acts for one frame only.
  Player->SpeedY = 0;
  // The down flag adds 0.5 in this frame and is cleared; with nothing held the next frame halves
  // the speed to 0.25 while LastDown stays set.
  Form->Play.MouseSteerDown = true;
  Frame();
  EXPECT_EQ(Player->SpeedY, 0.5);
  EXPECT_FALSE(Form->Play.MouseSteerDown);
  Frame();
  EXPECT_EQ(Player->SpeedY, 0.25);
  EXPECT_TRUE(Player->LastDown);
}

TEST_F(GameSprites, TopEdgeStopsTheFishGoingUp) {
  // Y 63 is the top limit: moving up from it leaves Y unchanged, moving down still works.
  Player->Y = 63;
  Player->SpeedY = -2;
  Frame();
  EXPECT_EQ(Player->Y, 63);
  Player->SpeedY = 2;
  Frame();
  EXPECT_EQ(Player->Y, 65);
}

TEST_F(GameSprites, ParalysedPlayerStandsStillForHundredThirtyFrames) {
  Player->Paralysed = true;
  // A speed is set so that only paralysis can explain X staying still; the loop is capped at 500
  // frames.
  Player->SpeedX = 3;
  const double x = Player->X;
  int frames = 0;
  while (Player->Paralysed) {
    Frame();
    ASSERT_LT(++frames, 500);
  }
  EXPECT_EQ(frames, 130);
  EXPECT_EQ(Player->X, x);
}

TEST_F(GameSprites, ParalysedPlayerCanStillBeCaughtAndBothEffectsShareOneCounter) {
  Player->Paralysed = true;
  PredatorAtPlayer();
  for (int i = 0; i < 5; ++i) Frame();  // caught, three shrinking frames, respawn
  ASSERT_EQ(Player->Lives, 2);
  EXPECT_TRUE(Player->Paralysed);
  EXPECT_TRUE(Player->Invulnerable);
  Form->Timer2.SetEnabled(false);  // the respawn pause is over
  const uint8_t before = Player->EffectTicks;
  Frame();
  // While both effects are active the shared EffectTicks grows by 2 per frame.
  EXPECT_EQ(Player->EffectTicks, before + 2);
  // Counted twice a frame, the first effect ends in half the time; the other then starts over.
  int first = 1;
  while (Player->Paralysed && Player->Invulnerable) {
    Frame();
    ASSERT_LT(++first, 500);
  }
  int second = 0;
  while (Player->Paralysed || Player->Invulnerable) {
    Frame();
    ASSERT_LT(++second, 500);
  }
  // The first effect ends within about 130 / 2 frames; the other then needs 129 or 130 frames on
  // its own, the span a single paralysis lasts.
  EXPECT_LE(first, 66);
  EXPECT_GE(second, 129);
  EXPECT_LE(second, 130);
}

// --- Drawing -------------------------------------------------------------------------------------

TEST_F(GameSprites, InvulnerablePlayerBlinksBetweenTwoOpacities) {
  // A point 5 pixels inside the player's 30 x 15 drawn box.
  const int px = 385 + 5, py = 292 + 5;
  Frame(true);
  EXPECT_EQ(Pixel(px, py), kWhite);
  Player->Invulnerable = true;
  struct Case {
    uint8_t ticks;
    uint32_t level;
  } cases[] = {{0, 100}, {7, 100}, {8, 150}, {15, 150}, {16, 100}};
  Form->Timer2.SetEnabled(true);  // hold the counter still while drawing
  for (const auto& c : cases) {
    Player->EffectTicks = c.ticks;
    Frame(true);
    const uint32_t p = Pixel(px, py);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), static_cast<int>(c.level), 2) << int(c.ticks);
  }
  Player->Shown = false;
  Frame(true);
  // A hidden player draws nothing, so the cleared 0 remains.
  EXPECT_EQ(Pixel(px, py), 0u);
}

TEST_F(GameSprites, IconsDrawTheCountsAndLeaveWithThePlayScreen) {
  Form->Play.LivesIcons = new TLifes(&Form->Engine());
  Form->Play.MealIcons = new TSklt1(&Form->Engine());
  Form->Play.GrowIcon = new TSklt2(&Form->Engine());
  Form->Play.BonusIcon = new TBonus(&Form->Engine());
  Player->Lives = 2;
  Player->MealCount = 5;
  Form->Timer2.SetEnabled(true);
  Frame(true);
  // Life icons sit 50 apart: two lives cover x 170 and 220, and the place of a third at 270 stays
  // black.
  EXPECT_EQ(Pixel(170, 20), kWhite);
  EXPECT_EQ(Pixel(220, 20), kWhite);
  EXPECT_EQ(Pixel(270, 20), 0u);  // no third life
  EXPECT_EQ(Pixel(339, 7), kWhite);
  EXPECT_EQ(Pixel(423, 7), kWhite);
  EXPECT_EQ(Pixel(369, 28), 0u);  // not grown yet
  EXPECT_EQ(Pixel(550, 3), 0u);   // no paralysis

  // The exit question keeps the icons in place.
  Form->Run.CurrentScreen = "ExitGame?";
  Frame(true);
  EXPECT_NE(Form->Play.LivesIcons, nullptr);
  Form->Run.CurrentScreen = "GameOver";
  Frame(true);  // still drawn in this frame, freed at the next
  EXPECT_EQ(Pixel(170, 20), kWhite);
  // The frame after GameOver frees all four icons and clears each pointer the form keeps to them.
  Frame(true);
  EXPECT_EQ(Form->Play.LivesIcons, nullptr);
  EXPECT_EQ(Form->Play.MealIcons, nullptr);
  EXPECT_EQ(Form->Play.GrowIcon, nullptr);
  EXPECT_EQ(Form->Play.BonusIcon, nullptr);
}

TEST_F(GameSprites, MenuButtonDrawsOnlyWhileHighlighted) {
  // The 50 x 30 Start picture at (189, 186) covers pixel (190, 187).
  auto* button = new TMenuB(&Form->Engine(), "Start", 189, 186);
  Form->Run.CurrentScreen = "Menu";
  Frame(true);
  EXPECT_EQ(Pixel(190, 187), 0u);
  button->Highlighted = true;
  Frame(true);
  EXPECT_EQ(Pixel(190, 187), kWhite);
}

// --- Backgrounds and decoration ------------------------------------------------------------------

TEST_F(GameSprites, GameBackgroundPlantsThreeWeedsPerLayout) {
  // Expected X and Y of the three weeds for each layout, indexed by the layout number 0 to 2.
  const int weeds[3][3][2] = {{{-8, 437}, {413, 482}, {796, 588}},
                              {{159, 432}, {286, 435}, {603, 368}},
                              {{10, 371}, {409, 445}, {675, 378}}};
  // A second generator with the same seed draws Random(3) first and so predicts the layout the
  // form will pick.
  for (uint32_t seed = 0; seed < 12; ++seed) {
    TRandom twin;
    twin.Seed(seed);
    const int layout = twin.Random(3);
    Form->Rng.Seed(seed);
    auto* fon = new TFon(&Form->Engine(), "Game");
    // Layout 1 uses FonGame2; layouts 0 and 2 share FonGame1.
    EXPECT_EQ(fon->Image->Name(), layout == 1 ? "FonGame2" : "FonGame1");
    EXPECT_EQ(fon->Z(), -10);
    ASSERT_NE(fon->Weeds3, nullptr);
    const TVodorosl* w[3] = {fon->Weeds1, fon->Weeds2, fon->Weeds3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(w[i]->X, weeds[layout][i][0]) << seed << " " << i;
      EXPECT_EQ(w[i]->Y, weeds[layout][i][1]);
      // Each weed gets a frame period from 5 to 9 and four frames, one per pattern of the weed
      // pictures.
      EXPECT_GE(w[i]->FramePeriod, 5);
      EXPECT_LE(w[i]->FramePeriod, 9);
      EXPECT_EQ(w[i]->FrameCount, 4);
    }
    EXPECT_EQ(CountOf("TVodorosl"), 3);
    // The background takes its weeds with it, so each seed starts from an engine without them.
    fon->KillWithWeeds();
    Form->Engine().FreeDead();
    EXPECT_EQ(CountOf("TVodorosl") + CountOf("TFon"), 0);
  }

  // Any other name draws the layout die too, and plants nothing.
  Form->Rng.Seed(5);
  auto* menu = new TFon(&Form->Engine(), "FonMenu");
  TRandom twin;
  twin.Seed(5);
  twin.Random(3);
  // Equal generator states show the menu background drew exactly one Random(3), as a game
  // background does.
  EXPECT_EQ(Form->Rng.State(), twin.State());
  EXPECT_EQ(menu->Weeds1, nullptr);
  EXPECT_EQ(CountOf("TVodorosl"), 0);
}

TEST_F(GameSprites, BubblesRiseOnlyInTheirLevelAndStopWhileFrozen) {
  auto* bubble = new TPuzir(&Form->Engine());
  EXPECT_EQ(bubble->Y, 540);
  EXPECT_EQ(bubble->Z(), -6);
  Frame();
  // The bubble rises by its own RiseSpeed in each frame it moves.
  EXPECT_EQ(bubble->Y, 540 - bubble->RiseSpeed);
  // Timer2 running holds the bubble in place.
  Form->Timer2.SetEnabled(true);
  Frame();
  EXPECT_EQ(bubble->Y, 540 - bubble->RiseSpeed);
  Form->Timer2.SetEnabled(false);
  // A bubble belongs to the level it appeared in; at level 2 it is gone after the next frame.
  Form->Play.LevelNumber = 2;
  Frame();
  EXPECT_EQ(CountOf("TPuzir"), 0);
}

TEST_F(GameSprites, SeaweedWavesExceptWhileFrozen) {
  auto* weed = new TVodorosl(&Form->Engine(), 10, 20, "Vodorosl1");
  // With period 2 the weed steps once for each even counter value: counter 2 gives 1, counter 4
  // gives 2.
  weed->FramePeriod = 2;
  Form->Run.FrameCounter = 1;
  Frame();  // counter 2
  EXPECT_EQ(weed->FramePos, 1);
  Form->Run.CurrentScreen = "Menu";  // plants do not care about the screen
  Frame();
  Frame();  // counter 4
  EXPECT_EQ(weed->FramePos, 2);
  // Timer2 running stops the waving, so two more frames leave FramePos at 2.
  Form->Timer2.SetEnabled(true);
  Frame();
  Frame();
  EXPECT_EQ(weed->FramePos, 2);
}
