// Long games with the real archives and a player chasing its prey: the counters, the size fields
// and the eater link stay consistent in every frame, through catches, levels and game overs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/VirtualKeys.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"
#include "sprites/GameRules.h"
#include "sprites/TFish.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"

namespace {

class SpritesSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeScratchProgramDir(GW_BUILD_DIR);
    if (Dir.empty()) GTEST_SKIP() << "the generated assets are not built";
    Dir.pop_back();
  }
  void TearDown() override {
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
  }

  std::string Dir;
};

struct TCensus {
  int Fish = 0;  // fish of the current level
  int Objects = 0;
  bool EaterPresent = false;
};

TCensus Count(TForm1& form) {
  TCensus c;
  const TPlayer* player = form.Play.Player;
  for (TSprite* s : form.Engine().Children()) {
    if (auto* fish = dynamic_cast<TFish*>(s)) {
      if (fish->SpawnLevel == form.Play.LevelNumber) ++c.Fish;
      if (player && player->Eater == fish) c.EaterPresent = true;
    }
    if (dynamic_cast<TObj*>(s)) ++c.Objects;
  }
  return c;
}

// Holds the arrow keys that lead the player towards the nearest thing it can swallow.
void SteerTowardsPrey(TForm1& form, THeadlessPlatform& plat) {
  for (uint16_t k : {vk::Left, vk::Right, vk::Up, vk::Down}) plat.Keys[k] = 0;
  const TPlayer* p = form.Play.Player;
  if (!p) return;
  const TFishBox me = p->Box();
  const TFishBox* best = nullptr;
  TFishBox box;
  double bestDist = 1e18;
  for (TSprite* s : form.Engine().Children()) {
    TFishBox b;
    if (auto* fish = dynamic_cast<TFish*>(s)) {
      if (fish->Swallowed ||
          !PlayerCanEat(p->SizeClass, p->SizeDivisor, fish->SizeClass, fish->SizeDivisor))
        continue;
      b = fish->Box();
    } else if (auto* obj = dynamic_cast<TObj*>(s)) {
      if (obj->Swallowed) continue;
      b = obj->Box();
    } else {
      continue;
    }
    const double dx = b.CentreX() - me.CentreX(), dy = b.CentreY() - me.CentreY();
    if (dx * dx + dy * dy < bestDist) {
      bestDist = dx * dx + dy * dy;
      box = b;
      best = &box;
    }
  }
  if (!best) return;
  plat.Keys[best->CentreX() > me.CentreX() ? vk::Right : vk::Left] = 0x80;
  if (std::abs(best->CentreY() - me.CentreY()) > 4)
    plat.Keys[best->CentreY() > me.CentreY() ? vk::Down : vk::Up] = 0x80;
}

}  // namespace

TEST_F(SpritesSoak, CountersSizesAndTheEaterLinkHoldThroughLongPlay) {
  for (uint32_t seed : {11u, 4242u, 90210u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    THeadlessPlatform plat(Dir + "/");
    TApplication app(plat.Clock, &plat);
    auto form = std::make_unique<TForm1>(plat.Platform(), app);
    form->UseStartSeed = true;
    form->StartSeed = seed;
    form->FormCreate();
    form->Settings.MusicOn = false;
    // A table no game can beat, so every game over leads straight back to the menu.
    for (auto& e : form->Settings.HiScores) e.Score = 2000000000u ^ kScoreMask;

    int games = 0, levels = 0, lostLives = 0;
    uint8_t lastLives = 3;
    uint16_t lastLevel = 0;
    for (int frame = 0; frame < 9000; ++frame) {
      if (form->Run.CurrentScreen == "Menu") {
        form->StartGame();
        ++games;
        form->Play.FishSpawnOdds = 10;  // a busier sea
        lastLives = 3;
        lastLevel = form->Play.LevelNumber;
      }
      SteerTowardsPrey(*form, plat);
      plat.Clock.Advance(20);
      app.RunDue();

      const TPlayer* p = form->Play.Player;
      const std::string& screen = form->Run.CurrentScreen;
      if (!p || (screen != "Game" && screen != "ExitGame?")) continue;
      const TCensus c = Count(*form);
      ASSERT_EQ(form->Play.FishCount, c.Fish) << "frame " << frame;
      ASSERT_EQ(form->Play.ObjCount, c.Objects) << "frame " << frame;
      ASSERT_LE(form->Play.ObjCount, 5);
      ASSERT_GE(p->SizeDivisor, 1);
      ASSERT_LE(p->SizeDivisor, 6);
      ASSERT_LE(p->Lives, 3);
      ASSERT_LE(p->MealCount, 5);
      ASSERT_LE(p->GrowCount, 2);
      ASSERT_TRUE(p->Eater == nullptr || c.EaterPresent) << "frame " << frame;
      if (p->Lives < lastLives) ++lostLives;
      if (form->Play.LevelNumber > lastLevel) ++levels;
      lastLevel = form->Play.LevelNumber;
      // Spare lives are topped up for most of the run so that the fish lives to see later levels.
      if (frame < 6500 && p->Lives < 2) form->Play.Player->Lives = 2;
      lastLives = p->Lives;
    }
    // The run really played: levels were won, lives lost and games ended.
    EXPECT_GT(levels, 0);
    EXPECT_GT(lostLives, 0);
    EXPECT_GT(games, 1);
    form.reset();
  }
}
