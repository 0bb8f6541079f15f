// The busy play frame the benchmarks measure, on whatever platform the form runs: level 20, thirty
// enemy fish, five objects, bubbles, the blended player and the head-up text. Shared by
// play_frame_bench (headless) and the browser build's test hooks, so both time the same scene.
#pragma once

#include "engine/Random.h"
#include "shell/TForm1.h"
#include "sprites/TFish.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"
#include "sprites/TPuzir.h"

// Turns a started form (FormCreate done) into the scene. The same seed gives the same scene.
inline void SetUpBusyPlay(TForm1& form) {
  form.Settings.SoundOn = false;
  form.StartGame();
  // Level 20: the largest player class, thirty fish allowed.
  for (int i = 0; i < 19; ++i) form.StartNextLevel();
  form.Timer2.SetEnabled(false);
  form.Play.Player->Shown = true;
  form.Play.Player->X = 20;
  form.Play.Player->Y = 80;
  form.Run.CurrentScreen = "Game";
  // Fish that keep their place (a speed below a half pixel rounds to no movement) so every frame
  // draws the same crowd; none overlaps the player's corner.
  TRandom r;
  r.Seed(7);
  for (int i = 0; i < 30; ++i) {
    int cls = 1 + r.Random(8);
    int div = cls == 8 ? 1 + r.Random(2) : cls == 7 ? 2 + r.Random(2) : 1 + r.Random(3);
    double x = 200 + r.Random(560) - 60, y = 70 + r.Random(430);
    TFish::CreateAt(&form.Engine(), cls, div, x, y, (i % 2) ? 0.4 : -0.4);
  }
  for (int k = 1; k <= 5; ++k) TObj::CreateAt(&form.Engine(), k + 1, 150.0 * k, 520, 0.4);
  for (int i = 0; i < 12; ++i) new TPuzir(&form.Engine());
  form.Play.FishCount = 30;
  form.Play.ObjCount = 5;
  form.Play.SetScore(123450);
}

// One whole frame handler call; the player is kept blinking so it is always blended.
inline void BusyPlayFrame(TForm1& form) {
  form.Play.Player->Invulnerable = true;
  form.Play.Player->EffectTicks = 3;
  form.DXTimer1Timer(1);
}
