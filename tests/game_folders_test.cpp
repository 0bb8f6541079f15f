// Tests of where the game keeps its files: the rule over made-up facts, and the facts of real
// folders laid out as a build tree and as an installed game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "system/GameFolders.h"
#include "system/SystemFiles.h"

namespace fs = std::filesystem;

// Lets gtest print a TGameFolders in failure messages as its two folders, instead of raw bytes.
void PrintTo(const TGameFolders& f, std::ostream* os) {
  *os << "{" << f.Data << ", " << f.Settings << "}";
}

namespace {

// What is printed when a case fails. Facts are the inputs to LocateGameFolders, and Expected is
// the data and settings folders it must return.
struct TFolderCase {
  const char* What;
  TFolderFacts Facts;
  TGameFolders Expected;
};

// Each case's facts are: program folder, program folder holds data, program folder writable,
// installed data folder, XDG_DATA_HOME, home. Settings become XDG_DATA_HOME + "/gulpwater/" when
// that is absolute, otherwise home + "/.local/share/gulpwater/". The home "/home/p/" gets no
// doubled slash, and folders such as "/opt/x" gain a trailing "/".
TEST(GameFolders, RuleTable) {
  const TFolderCase cases[] = {
      {"build tree or unpacked zip: everything beside the program",
       {"/src/build/", true, true, "", "/home/p/.data", "/home/p"},
       {"/src/build/", "/src/build/"}},
      {"installed: data from share, settings in XDG_DATA_HOME",
       {"/usr/games/", false, false, "/usr/games/../share/gulpwater/", "/home/p/.data", "/home/p"},
       {"/usr/games/../share/gulpwater/", "/home/p/.data/gulpwater/"}},
      {"installed, run by root who could write /usr/games: still the user's folder",
       {"/usr/games/", false, true, "/usr/games/../share/gulpwater/", "", "/root"},
       {"/usr/games/../share/gulpwater/", "/root/.local/share/gulpwater/"}},
      {"XDG_DATA_HOME unset: ~/.local/share",
       {"/usr/games/", false, false, "/usr/share/gulpwater", "", "/home/p"},
       {"/usr/share/gulpwater/", "/home/p/.local/share/gulpwater/"}},
      {"XDG_DATA_HOME relative is ignored, as the XDG rules say",
       {"/usr/games/", false, false, "/usr/share/gulpwater/", "data", "/home/p/"},
       {"/usr/share/gulpwater/", "/home/p/.local/share/gulpwater/"}},
      {"unpacked into a folder it cannot write: data there, settings in the user's folder",
       {"C:/Program Files/Gulpwater/", true, false, "", "C:\\Users\\p\\AppData\\Roaming",
        "C:\\Users\\p"},
       {"C:/Program Files/Gulpwater/", "C:\\Users\\p\\AppData\\Roaming/gulpwater/"}},
      {"read-only and no home at all: the program's folder, where the save will say what failed",
       {"/ro/game/", true, false, "", "", ""},
       {"/ro/game/", "/ro/game/"}},
      {"installed without any home: the data still found, the save fails in the program's folder",
       {"/usr/games/", false, false, "/usr/share/gulpwater/", "", ""},
       {"/usr/share/gulpwater/", "/usr/games/"}},
      {"no data anywhere: the program's folder, so the error names where it looked",
       {"/opt/x", false, false, "", "/home/p/.data", "/home/p"},
       {"/opt/x/", "/opt/x/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LocateGameFolders(c.Facts), c.Expected) << c.What;
}

class GameFolderFacts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own fresh folder. Paths are appended to Root directly, so Root is used as
    // ending in a separator.
    Root = MakeTempFolder("gw-folders-");
    ASSERT_FALSE(Root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(Root, ec);
  }
  // Creates any missing parent folders, then a one-byte file.
  void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }
  std::string Root;
};

TEST_F(GameFolderFacts, BuildTreeHoldsItsDataAndCanBeWritten) {
  // Data/MData.dxg beside the program is what marks the folder as holding the game's data.
  Touch(Root + "build/Data/MData.dxg");
  const TFolderFacts f = ReadFolderFacts(Root + "build");
  // The folder was passed without a trailing slash, and ProgramDir comes back with one.
  EXPECT_EQ(f.ProgramDir, Root + "build/");
  EXPECT_TRUE(f.ProgramHoldsData);
  EXPECT_TRUE(f.ProgramDirWritable);
  EXPECT_EQ(LocateGameFolders(f).Settings, Root + "build/");
}

TEST_F(GameFolderFacts, InstalledGameFindsTheSharedDataFolder) {
  const std::string games = Root + "usr/" + "games/";
  fs::create_directories(games);
  // The games folder itself stays empty. The data sits under the sibling share/gulpwater, which
  // must be found from the program's folder.
  Touch(Root + "usr/share/gulpwater/Data/MData.dxg");
  const TFolderFacts f = ReadFolderFacts(games);
  EXPECT_FALSE(f.ProgramHoldsData);
  ASSERT_FALSE(f.InstalledDataDir.empty());
  EXPECT_TRUE(IsRegularFile(f.InstalledDataDir + "Data/MData.dxg")) << f.InstalledDataDir;
  EXPECT_EQ(LocateGameFolders(f).Data, f.InstalledDataDir);
}

}  // namespace
