// The headless platform: a virtual clock, recorded sound, music, messages and opened files, and
// scripted keyboard and pointer state. Runs the real game without a screen.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/headless/VirtualClock.h"

// A fresh program folder in /tmp whose Data, Sound and Fonts link to those of assetsDir, so a run
// starts without Config.cfg and writes nothing beside the build. Returns it with a trailing
// separator, or an empty text when assetsDir holds no generated archives. The caller removes it.
std::string MakeScratchProgramDir(const std::string& assetsDir);

class THeadlessPlatform : public IDisplay, public IShell, public IInputDevices, public IMusicPlayer {
 public:
  // programDir ends with a separator; the clock starts at startMs.
  explicit THeadlessPlatform(const std::string& programDir, uint32_t startMs = 1000);
  ~THeadlessPlatform() override;
  TPlatform& Platform() { return FPlatform; }
  TVirtualClock Clock;

  // IDisplay
  bool SetMode(bool fullScreen) override;
  void Present(const TDirectDrawSurface&) override { ++Presents; }
  void StoreWindowPlacement() override {}
  void RestoreWindowPlacement() override {}
  bool FullScreen = false;
  bool RefuseFullScreen = false;  // tests: the output cannot go full screen
  int Presents = 0;

  // IShell
  // Answered at once, as if OK had been pressed with a key whose release follows.
  bool MessageBox(const std::string& text, const std::string&, TMsgIcon) override {
    Messages.push_back(text);
    return true;
  }
  void OpenURL(const std::string& target) override { Opened.push_back(target); }
  bool FileExists(const std::string& path) override;
  void SetCursorVisible(bool visible) override { CursorShown = visible; }
  bool CursorVisible() override { return CursorShown; }
  void GetCursorPos(int& x, int& y) override { x = CursorX; y = CursorY; }
  void SetCursorPos(int x, int y) override { CursorX = x; CursorY = y; }
  bool CapsLock() override { return Caps; }
  void PostKeyUp(uint16_t vk) override { PostedKeys.push_back(vk); }
  void CloseWindow() override { Closed = true; }
  std::vector<std::string> Messages, Opened;
  bool CursorShown = true;
  int CursorX = 400, CursorY = 300;
  bool Caps = false;
  std::deque<uint16_t> PostedKeys;
  bool Closed = false;

  // IInputDevices
  void GetKeyboardState(uint8_t keys[256]) override;
  bool IsForeground() override { return Foreground; }
  TJoystickRaw GetJoystick(int) override { return {}; }
  uint8_t Keys[256] = {};
  bool Foreground = true;

  // IMusicPlayer: a module loads when it is a readable Extended Module file.
  uintptr_t SongLoadFromFile(const std::string& path) override;
  void SongPlay(uintptr_t song) override;
  void SongStop(uintptr_t song) override;
  // The module file playing, relative to the program folder; empty when silent.
  std::string PlayingSong() const;

 private:
  TPlatform FPlatform;
  std::unique_ptr<ITextRenderer> FText;
  std::unique_ptr<ISoundDevice> FSound;
  std::map<uintptr_t, std::string> FSongs;
  uintptr_t FNextSong = 1;
  uintptr_t FPlaying = 0;
};
