// Test fixture for replays: a fresh program folder over the generated assets, and the runner.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Pictures.h"
#include "engine/Types.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/headless/ScriptRunner.h"

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeScratchProgramDir(GW_BUILD_DIR);
    if (Dir.empty()) GTEST_SKIP() << "the generated assets are not built";
    Dir.pop_back();  // scripts and checks join paths with "/"
  }
  void TearDown() override {
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
  }

  // Runs a script; returns the dump lines. Exit code and errors land in Code and Err.
  std::vector<std::string> Run(const std::string& script, uint32_t seed = 7,
                               const std::string& server = "") {
    TRunnerOptions o;
    o.Seed = seed;
    o.ProgramDir = Dir + "/";
    o.ScoreServer = server;
    std::istringstream in(script);
    std::ostringstream out, err;
    Code = RunHeadlessScript(in, o, out, err);
    Err = err.str();
    std::vector<std::string> lines;
    std::istringstream split(out.str());
    for (std::string l; std::getline(split, l);) lines.push_back(l);
    return lines;
  }

  std::string Config() const { return Dir + "/Config.cfg"; }
  std::vector<uint8_t> ReadFile(const std::string& p) const {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  void WriteFile(const std::string& p, const std::vector<uint8_t>& b) const {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  std::string Dir;
  int Code = -1;
  std::string Err;
};

// True when the dump line holds the exact JSON fragment.
inline bool Has(const std::string& dump, const std::string& fragment) {
  return dump.find(fragment) != std::string::npos;
}
#define EXPECT_HAS(dump, fragment) EXPECT_TRUE(Has(dump, fragment)) << "missing " << (fragment) << " in\n" << (dump)

// Pattern sizes of the fish pictures, read from the generated archive.
struct TFishSize {
  int W, H;
};

class PlayReplayTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    if (IsSkipped()) return;
    TPictureCollection pics;
    pics.LoadFromFile(std::string(GW_BUILD_DIR) + "/Data/GData.dxg");
    for (int c = 1; c <= 8; ++c) {
      std::string name = "R";
      name += std::to_string(c);
      name += "Fish";
      auto& it = pics.Find(name);
      Size[c] = {it.Width(), it.Height()};
    }
  }
  // Starts a game and waits out the level banner; no fish or object appears by chance.
  std::string StartPlay() const {
    return "keyup 13\nframes 101\nset fishspawnodds 1000000000\nset objcount 5\n";
  }
  // A class-1 fish of divisor 4 placed just in front of the mouth of a class-1 player at divisor d
  // that was centred at the level start.
  std::string MealFor(int d) const {
    const TFishSize p = Size[1];
    double px = 400 - Round(p.W / 3.0 / 2), py = 300 - Round(p.H / 3.0 / 2);
    double fw = p.W / 4.0, fh = p.H / 4.0;
    int x = static_cast<int>(std::ceil(px + p.W / double(d) - fw / 2)) + 1;
    int y = static_cast<int>(Round(py + p.H / double(d) / 2 - fh / 2));
    return "spawn fish 1 4 " + std::to_string(x) + " " + std::to_string(y) + " -3\nframes 6\n";
  }
  // A class-3 fish of divisor 1 swimming right with its mouth just left of the player's centre.
  std::string Predator() const {
    const TFishSize p = Size[1], f = Size[3];
    double px = 400 - Round(p.W / 3.0 / 2), py = 300 - Round(p.H / 3.0 / 2);
    double centre = px + p.W / 6.0;
    int x = static_cast<int>(std::floor(centre - f.W)) - 1;
    int y = static_cast<int>(Round(py + p.H / 6.0 - f.H / 2.0));
    return "spawn fish 3 1 " + std::to_string(x) + " " + std::to_string(y) + " 3\n";
  }
  // A game lost on its last life with the given score, left on the name entry.
  std::string LoseWithScore(uint32_t score) const {
    return StartPlay() + "set lives 0\nset score " + std::to_string(score) + "\n" + Predator() +
           "frames 200\n";
  }
  TFishSize Size[9] = {};
};

