// The headless platform.
#include "engine/headless/HeadlessPlatform.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/headless/RecordingSound.h"
#include "engine/sdl/text/SdlTextRenderer.h"
#include "system/SystemFiles.h"

std::string MakeScratchProgramDir(const std::string& assetsDir) {
  namespace fs = std::filesystem;
  // All three generated archives must exist; if any is missing, nothing is created.
  const fs::path from = assetsDir;
  if (!fs::exists(from / "Data" / "MData.dxg") || !fs::exists(from / "Data" / "GData.dxg") ||
      !fs::exists(from / "Sound" / "GSnd.dxg"))
    return {};
  const std::string dir = MakeTempFolder("gw-run-");
  if (dir.empty()) return {};
  // A folder missing under assetsDir, such as Fonts, is simply left out.
  for (const char* d : {"Data", "Sound", "Fonts"}) {
    if (!fs::exists(from / d)) continue;
    // A copy where the system or the user may not make links (Windows without the right).
    std::error_code ec;
    fs::create_directory_symlink(from / d, fs::path(dir) / d, ec);
    // ec is set only when the link fails, so the copy runs only then, reusing the same error code.
    if (ec) fs::copy(from / d, fs::path(dir) / d, fs::copy_options::recursive, ec);
    // On any failure the half-built folder is removed, so the caller receives no folder to clean
    // up.
    if (ec) {
      fs::remove_all(dir, ec);
      return {};
    }
  }
  return dir;
}

THeadlessPlatform::THeadlessPlatform(const std::string& programDir, uint32_t startMs)
    : Clock(startMs) {
  // This object serves as display, shell, input and music player, sound goes to a recording
  // device, and settings share the program folder, so they are written inside the scratch folder.
  FText = std::make_unique<TSdlTextRenderer>(programDir);
  FSound = std::make_unique<TRecordingSoundDevice>();
  FPlatform.Display = this;
  FPlatform.Sound = FSound.get();
  FPlatform.Music = this;
  FPlatform.Clock = &Clock;
  FPlatform.Text = FText.get();
  FPlatform.Shell = this;
  FPlatform.Input = this;
  FPlatform.ProgramDir = programDir;
  FPlatform.SettingsDir = programDir;
}

THeadlessPlatform::~THeadlessPlatform() = default;

bool THeadlessPlatform::SetMode(bool fullScreen) {
  // When full screen is refused, FullScreen keeps its previous value.
  if (fullScreen && RefuseFullScreen) return false;
  FullScreen = fullScreen;
  return true;
}

bool THeadlessPlatform::FileExists(const std::string& path) { return IsRegularFile(path); }

void THeadlessPlatform::GetKeyboardState(uint8_t keys[256]) { std::memcpy(keys, Keys, 256); }

uintptr_t THeadlessPlatform::SongLoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char head[17] = {};
  // Only the 17-byte signature is checked. Handles start at 1, so 0 means the load failed.
  if (!f.read(head, sizeof head) || std::memcmp(head, "Extended Module: ", 17) != 0) return 0;
  uintptr_t h = FNextSong++;
  std::string rel = path;
  const std::string& dir = FPlatform.ProgramDir;
  // The program-folder prefix is stripped when present: "/tmp/x/" and "/tmp/x/Music/a.xm" give
  // "Music/a.xm". Other paths are kept whole.
  if (rel.compare(0, dir.size(), dir) == 0) rel = rel.substr(dir.size());
  FSongs[h] = rel;
  return h;
}

void THeadlessPlatform::SongPlay(uintptr_t song) {
  // Handles never returned by SongLoadFromFile are ignored.
  if (FSongs.count(song)) FPlaying = song;
}

void THeadlessPlatform::SongStop(uintptr_t song) {
  // Stopping a song that is not the one playing changes nothing.
  if (FPlaying == song) FPlaying = 0;
}

std::string THeadlessPlatform::PlayingSong() const {
  // FPlaying is 0 when silent, and 0 is never a key in FSongs, so the result is empty.
  auto it = FSongs.find(FPlaying);
  return it == FSongs.end() ? std::string() : it->second;
}
