// Tests of Config.cfg: byte layout, defaults, sorting, name disguise, damaged files and safe saves.
#include "scores/Settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

#include "TestSystem.h"
#include "engine/Errors.h"
#include "system/SystemFiles.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory per test, standing in for ProgramDir.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = MakeTempFolder("gw-settings-");
    ASSERT_FALSE(dir.empty());
    Dir = dir;
    Path = (Dir / "Config.cfg").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(Dir, fs::perms::all, ec);
    fs::remove_all(Dir, ec);
  }

  std::vector<uint8_t> ReadFile() const {
    std::ifstream f(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }

  fs::path Dir;
  std::string Path;
};

void Put(std::vector<uint8_t>& b, size_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// A record laid out by hand from the file format, names already disguised as the file holds them,
// with junk past every length that a round trip must keep. Scores are in order, best first.
std::vector<uint8_t> HandMadeRecord() {
  std::vector<uint8_t> b(184, 0);
  Put(b, 0, {1, 0, 1, 7});  // music on, sound off, windowed, reserved 7
  Put(b, 4, {3, 'a', 'b', 'c', 'X', 'Y', 0, 0, 0, 0, 0, 'Z'});  // ExtraText "abc" + junk
  for (size_t i = 1; i <= 10; ++i) {
    const size_t at = 16 * i;
    // Entry i: a two-letter name ("Qa", "Rb", ...) with each character shifted by +i, then junk.
    Put(b, at, {2, static_cast<uint8_t>('P' + i + i), static_cast<uint8_t>('a' + i - 1 + i)});
    for (size_t k = 3; k < 12; ++k) b[at + k] = 0xEE;
    PutLE32(b, at + 12, static_cast<uint32_t>(5000 - 100 * i) ^ 0x6A2F);
  }
  Put(b, 176, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});  // RunCount 0x0102030405060708
  return b;
}

TSettingsRecord ToRecord(const std::vector<uint8_t>& v) {
  TSettingsRecord r{};
  std::copy_n(v.begin(), r.size(), r.begin());
  return r;
}

std::vector<uint32_t> PlainScores(const TSettings& s) {
  std::vector<uint32_t> out;
  for (const auto& e : s.HiScores) out.push_back(e.Score ^ ScoreMask);
  return out;
}

void ExpectDefaultTable(const TSettings& s) {
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(s.HiScores[i].Name.Text(), "Anonymous");
    EXPECT_EQ(s.HiScores[i].Score ^ ScoreMask, (10 - i) * 100);
  }
}

}  // namespace

TEST(SettingsLayout, HandMadeRecordReadsAndWritesBackByteForByte) {
  const auto fixture = HandMadeRecord();
  TSettings s = DeserializeSettings(ToRecord(fixture));
  EXPECT_TRUE(s.MusicOn);
  EXPECT_FALSE(s.SoundOn);
  EXPECT_TRUE(s.Windowed);
  EXPECT_EQ(s.Reserved, 7);
  EXPECT_EQ(s.ExtraText.Text(), "abc");
  EXPECT_EQ(s.RunCount, 0x0102030405060708);
  EXPECT_EQ(s.HiScores[2].Score ^ ScoreMask, 4700u);

  DecodeNames(s);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "Qa");
  EXPECT_EQ(s.HiScores[9].Name.Text(), "Zj");
  EXPECT_EQ(s.ExtraText.Text(), "abc") << "ExtraText is never disguised";

  EncodeNames(s);
  const TSettingsRecord back = SerializeSettings(s);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), fixture.begin()));
}

TEST(SettingsLayout, AnyNonZeroFlagReadsTrue) {
  auto fixture = HandMadeRecord();
  fixture[1] = 0x80;
  EXPECT_TRUE(DeserializeSettings(ToRecord(fixture)).SoundOn);
}

TEST(SettingsLayout, OverlongLengthBytesStayInsideTheirFields) {
  auto fixture = HandMadeRecord();
  fixture[4] = 200;        // ExtraText
  fixture[16] = 200;       // entry 1's name
  fixture[16 * 10] = 255;  // entry 10's name, right before RunCount
  TSettings s = DeserializeSettings(ToRecord(fixture));
  EXPECT_EQ(s.ExtraText.Text().size(), 11u);
  EXPECT_EQ(s.HiScores[0].Name.Text().size(), 11u);

  // Decoding shifts the 11 character bytes only: the scores and RunCount beside them are intact.
  DecodeNames(s);
  EXPECT_EQ(s.HiScores[0].Score ^ ScoreMask, 4900u);
  EXPECT_EQ(s.HiScores[9].Score ^ ScoreMask, 4000u);
  EXPECT_EQ(s.RunCount, 0x0102030405060708);
  EncodeNames(s);
  const TSettingsRecord back = SerializeSettings(s);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), fixture.begin()))
      << "the length byte is carried over";

  // Assigning text over a damaged field repairs the length.
  s.HiScores[0].Name = "Ann";
  EXPECT_EQ(s.HiScores[0].Name.LengthByte, 3);
}

TEST_F(SettingsFile, LoadDecodesNamesCountsTheStartAndSaveWritesTheSameBytes) {
  const auto fixture = HandMadeRecord();
  WriteFile(fixture);
  TSettings s;
  LoadSettings(Path, s);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "Qa");
  EXPECT_EQ(s.RunCount, 0x0102030405060709);
  EXPECT_EQ(ReadFile(), fixture) << "a load alone does not write";

  SaveSettings(Path, s);
  auto expected = fixture;
  expected[176] = 0x09;
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "Qa") << "names in memory stay plain after a save";
  EXPECT_FALSE(fs::exists(Path + ".tmp"));
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndWritesThem) {
  TSettings s;
  s.MusicOn = false;
  s.ExtraText = "junk";
  LoadSettings(Path, s);
  EXPECT_TRUE(s.MusicOn);
  EXPECT_TRUE(s.SoundOn);
  EXPECT_FALSE(s.Windowed);
  EXPECT_EQ(s.Reserved, 1);
  EXPECT_EQ(s.ExtraText.Text(), "");
  EXPECT_EQ(s.RunCount, 1);
  ExpectDefaultTable(s);

  auto file = ReadFile();
  ASSERT_EQ(file.size(), 184u);
  TSettings onDisk = DeserializeSettings(ToRecord(file));
  EXPECT_EQ(onDisk.RunCount, 0);
  EXPECT_EQ(file[17], 'A' + 1) << "entry 1's name is stored disguised";
  EXPECT_EQ(file[16 * 10 + 1], 'A' + 10);
  EXPECT_EQ(onDisk.HiScores[0].Score, 1000u ^ ScoreMask);

  SaveSettings(Path, s);
  EXPECT_EQ(DeserializeSettings(ToRecord(ReadFile())).RunCount, 1);
  TSettings again;
  LoadSettings(Path, again);
  EXPECT_EQ(again.RunCount, 2);
  ExpectDefaultTable(again);
}

TEST_F(SettingsFile, ShortFileIsReplacedAndLongFileIsReadFromItsStart) {
  auto fixture = HandMadeRecord();
  WriteFile(std::vector<uint8_t>(fixture.begin(), fixture.begin() + 183));
  TSettings s;
  LoadSettings(Path, s);
  ExpectDefaultTable(s);
  EXPECT_EQ(ReadFile().size(), 184u);

  auto longer = fixture;
  longer.resize(300, 0xAB);
  WriteFile(longer);
  LoadSettings(Path, s);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "Qa");
  EXPECT_EQ(ReadFile().size(), 300u);
  SaveSettings(Path, s);
  EXPECT_EQ(ReadFile().size(), 184u) << "the next save shrinks it";
}

// A pipe under the settings name would block a plain read for ever; it is treated as no file.
TEST_F(SettingsFile, PipeInsteadOfAFileGivesDefaultsWithoutWaiting) {
  if (!MakeNamedPipe(Path)) GTEST_SKIP() << "no named pipes in this file system";
  TSettings s;
  LoadSettings(Path, s);
  ExpectDefaultTable(s);
  EXPECT_TRUE(fs::is_regular_file(Path));
  EXPECT_EQ(ReadFile().size(), 184u);
}

// A file the player protected is read, and no save ever replaces or rewrites it: not with the
// defaults (when it is too short to read) and not with new settings. Root ignores permissions, so
// the game itself honours a file without any write permission.
TEST_F(SettingsFile, ProtectedFileIsReadAndNeverReplaced) {
  for (const size_t size : {size_t{184}, size_t{183}}) {
    auto fixture = HandMadeRecord();
    fixture.resize(size);
    WriteFile(fixture);
    fs::permissions(Path, fs::perms(0444));
    TSettings s;
    if (size == 184) {
      LoadSettings(Path, s);
      EXPECT_EQ(s.HiScores[0].Name.Text(), "Qa");
    } else {
      EXPECT_THROW(LoadSettings(Path, s), EInOutError) << "the defaults cannot be written";
      ExpectDefaultTable(s);
      EXPECT_EQ(s.RunCount, 1);
    }
    s.HiScores[0].Name = "Changed";
    EXPECT_THROW(SaveSettings(Path, s), EInOutError);
    EXPECT_EQ(ReadFile(), fixture) << size;
    EXPECT_EQ(fs::status(Path).permissions() & fs::perms::all, fs::perms(0444)) << size;
    EXPECT_EQ(s.HiScores[0].Name.Text(), "Changed");
    EXPECT_FALSE(fs::exists(Path + ".tmp"));
    fs::permissions(Path, fs::perms(0644));
  }
}

TEST_F(SettingsFile, StartCountStaysAtItsLargestValue) {
  auto fixture = HandMadeRecord();
  for (int k = 0; k < 8; ++k) fixture[176 + k] = k == 7 ? 0x7F : 0xFF;
  WriteFile(fixture);
  TSettings s;
  LoadSettings(Path, s);
  EXPECT_EQ(s.RunCount, std::numeric_limits<int64_t>::max());
}

// A settings file reached through a symbolic link is saved where the link points.
TEST_F(SettingsFile, SaveThroughALinkLandsOnItsTarget) {
  const std::string target = (Dir / "real.cfg").string();
  WriteFile(HandMadeRecord());
  fs::rename(Path, target);
  std::error_code ec;
  fs::create_symlink("real.cfg", Path, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  TSettings s;
  LoadSettings(Path, s);
  SaveSettings(Path, s);
  EXPECT_TRUE(fs::is_symlink(Path));
  EXPECT_EQ(DeserializeSettings(ToRecord(ReadFile())).RunCount, 0x0102030405060709);
}

TEST(SettingsTable, SortOrdersByRealScoreAndKeepsEveryEntry) {
  TSettings s = DefaultSettings();
  const uint32_t plain[10] = {300, 0x80000000u, 700, 700, 0, 1000, 300, 0xFFFF, 5, 700};
  for (size_t i = 0; i < 10; ++i) {
    s.HiScores[i].Score = plain[i] ^ ScoreMask;
    s.HiScores[i].Name = std::string(1, static_cast<char>('a' + i));
  }
  SortHiScores(s);
  EXPECT_EQ(PlainScores(s),
            (std::vector<uint32_t>{0x80000000u, 0xFFFF, 1000, 700, 700, 700, 300, 300, 5, 0}));
  // Names travel with their scores.
  for (const auto& e : s.HiScores) {
    const size_t i = static_cast<size_t>(e.Name.Text()[0] - 'a');
    EXPECT_EQ(e.Score ^ ScoreMask, plain[i]) << e.Name.Text();
  }
}

TEST_F(SettingsFile, OutOfOrderFileIsSortedAtLoad) {
  auto fixture = HandMadeRecord();
  PutLE32(fixture, 16 * 7 + 12, 99999 ^ 0x6A2F);  // entry 7 becomes the best
  WriteFile(fixture);
  TSettings s;
  LoadSettings(Path, s);
  EXPECT_EQ(s.HiScores[0].Score ^ ScoreMask, 99999u);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "Wg");
  const auto scores = PlainScores(s);
  EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
}

TEST_F(SettingsFile, NameBytesWrapAroundAndEmptyNamesStayEmpty) {
  TSettings s = DefaultSettings();
  s.HiScores[2].Name = "\xff";
  s.HiScores[4].Name = "";
  SaveSettings(Path, s);
  const auto file = ReadFile();
  EXPECT_EQ(file[16 * 3], 1);
  EXPECT_EQ(file[16 * 3 + 1], 2) << "255 + 3 wraps to 2";
  EXPECT_EQ(file[16 * 5], 0);

  TSettings back;
  LoadSettings(Path, back);
  EXPECT_EQ(back.HiScores[2].Name.Text(), "\xff");
  EXPECT_EQ(back.HiScores[4].Name.Text(), "");
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFileAndPlainNames) {
  TSettings s = DefaultSettings();
  s.HiScores[0].Name = "Keeper";
  SaveSettings(Path, s);
  const auto before = ReadFile();

  TSettings changed = s;
  changed.RunCount = 42;
  changed.HiScores[0].Name = "Changed";

  // Something in the way of the temporary file: the save fails and leaves that something alone.
  fs::create_directory(Path + ".tmp");
  EXPECT_THROW(SaveSettings(Path, changed), EInOutError);
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(changed.HiScores[0].Name.Text(), "Changed");
  EXPECT_TRUE(fs::is_directory(Path + ".tmp"));
  fs::remove(Path + ".tmp");

  // The old file cannot be replaced (it is a directory): the temporary file is cleaned up.
  const std::string blocked = (Dir / "Blocked.cfg").string();
  fs::create_directories(fs::path(blocked) / "inside");
  try {
    SaveSettings(blocked, changed);
    ADD_FAILURE() << "saving over a directory must fail";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Blocked.cfg"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(blocked + ".tmp"));
  EXPECT_EQ(changed.HiScores[0].Name.Text(), "Changed");

  // A temporary file left by an interrupted save does not stop the next one.
  std::ofstream(Path + ".tmp") << "stale";
  SaveSettings(Path, changed);
  EXPECT_EQ(DeserializeSettings(ToRecord(ReadFile())).RunCount, 42);
  EXPECT_FALSE(fs::exists(Path + ".tmp"));
}

TEST_F(SettingsFile, FailureToWriteTheDefaultsIsRaised) {
  fs::create_directory(Path + ".tmp");
  TSettings s;
  EXPECT_THROW(LoadSettings(Path, s), EInOutError);
  EXPECT_FALSE(fs::exists(Path));
  ExpectDefaultTable(s);
}

#ifndef _WIN32
// A save killed at any moment (the process dies, the system does not) leaves the old record or the
// new one, whole, and the next save still works. (A child that saves is made with fork.)
TEST_F(SettingsFile, SaveKilledAtAnyMomentLeavesTheOldRecordOrTheNew) {
  const char* countText = std::getenv("GW_SETTINGS_KILLS");
  const int kills = countText ? std::atoi(countText) : 1000;
  TSettings a = DefaultSettings(), b = DefaultSettings();
  a.HiScores[0].Name = "Old";
  b.HiScores[0].Name = "New";
  b.RunCount = 77;
  SaveSettings(Path, b);
  const auto newBytes = ReadFile();
  SaveSettings(Path, a);
  const auto oldBytes = ReadFile();

  std::mt19937 random(20261213);
  int sawOld = 0, sawNew = 0;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the new record and the old one in turn until killed.
      for (int i = 0;; ++i) {
        try {
          SaveSettings(Path, i % 2 ? a : b);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own";
    const auto bytes = ReadFile();
    ASSERT_TRUE(bytes == oldBytes || bytes == newBytes)
        << "kill " << k << " left " << bytes.size() << " bytes that are neither record";
    (bytes == oldBytes ? sawOld : sawNew) += 1;
  }
  if (kills >= 100) {
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0)
        << "no kill landed after a save: the delays are too short to test anything";
  }
  SaveSettings(Path, b);
  EXPECT_EQ(ReadFile(), newBytes);
  EXPECT_FALSE(fs::exists(Path + ".tmp"));
  std::printf("%d kills: %d left the old record, %d the new\n", kills, sawOld, sawNew);
}
#endif
