// Test fixture for replays: a fresh program folder over the generated assets, and the runner.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/headless/ScriptRunner.h"

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path build = GW_BUILD_DIR;
    if (!fs::exists(build / "Data" / "MData.dxg") || !fs::exists(build / "Sound" / "GSnd.dxg"))
      GTEST_SKIP() << "the generated assets are not built";
    char tmpl[] = "/tmp/gw-replay-XXXXXX";
    Dir = mkdtemp(tmpl);
    for (const char* d : {"Data", "Sound", "Fonts"})
      if (fs::exists(build / d)) fs::create_directory_symlink(build / d, fs::path(Dir) / d);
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
