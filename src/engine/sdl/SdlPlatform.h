// The real platform: an SDL2 window with its renderer, the event loop, input devices and desktop
// services, for the game on a desktop.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Platform.h"
#include "engine/sdl/SdlInputMap.h"

class TSdlSound;
class TSdlTextRenderer;

// Owns SDL's video, event and joystick subsystems, the "Gulpwater" window and its renderer, and
// implements the display, clock, shell and input interfaces on them. The 800 x 600 frame is shown
// 1:1 in a window and scaled with black bars on the desktop in full screen; pointer positions are
// mapped between the two with the same arithmetic, so events and cursor reads agree.
//
// Run is the message loop: it sleeps until the next event or the next due timer, never spins, and
// hands every event to the game through TApplication::Dispatch.
class TSdlPlatform final : public IDisplay, public IClock, public IShell, public IInputDevices {
 public:
  static constexpr int FrameWidth = 800, FrameHeight = 600;

  // Starts SDL and opens the window; raises Exception when there is no display. An empty
  // programDir means the folder of the running program.
  explicit TSdlPlatform(const std::string& programDir = "");
  ~TSdlPlatform() override;
  TSdlPlatform(const TSdlPlatform&) = delete;
  TSdlPlatform& operator=(const TSdlPlatform&) = delete;

  TPlatform& Platform() { return FPlatform; }

  // Delivers events and timers until the application is terminated; returns the exit code.
  int Run(TApplication& app, IWindowEvents& events);
  // One pass of the loop: waits at most maxWaitMs (or until the next due timer, if sooner; -1 =
  // no limit of its own), delivers every pending event, then runs the due timers.
  void Step(TApplication& app, IWindowEvents& events, int64_t maxWaitMs);

  // IDisplay
  bool SetMode(bool fullScreen) override;
  void Present(const TDirectDrawSurface& frame) override;
  void StoreWindowPlacement() override;
  void RestoreWindowPlacement() override;

  // IClock
  uint32_t NowMs() override;

  // IShell
  bool MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon) override;
  void OpenURL(const std::string& target) override;
  bool FileExists(const std::string& path) override;
  void SetCursorVisible(bool visible) override;
  bool CursorVisible() override;
  void GetCursorPos(int& x, int& y) override;
  void SetCursorPos(int x, int y) override;
  bool CapsLock() override;
  void PostKeyUp(uint16_t vk) override;
  void CloseWindow() override;

  // IInputDevices
  void GetKeyboardState(uint8_t keys[256]) override;
  bool IsForeground() override;
  TJoystickRaw GetJoystick(int id) override;

  bool FullScreen() const { return FFullScreen; }
  SDL_Window* Window() { return FWindow; }

 private:
  struct TPad {
    SDL_JoystickID Instance = -1;
    SDL_GameController* Controller = nullptr;
    SDL_Joystick* Joystick = nullptr;
  };

  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void Deliver(const std::function<void()>& handler);
  void DeliverPostedKeyUps();
  TLetterbox WindowBox();
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID instance);

  TPlatform FPlatform;
  std::unique_ptr<TSdlTextRenderer> FText;
  std::unique_ptr<TSdlSound> FSound;
  SDL_Window* FWindow = nullptr;
  SDL_Renderer* FRenderer = nullptr;
  SDL_Texture* FTexture = nullptr;
  int FTextureW = 0, FTextureH = 0;
  bool FFullScreen = false;
  bool FPlacementStored = false;
  int FStoredX = 0, FStoredY = 0;

  TApplication* FApp = nullptr;
  IWindowEvents* FEvents = nullptr;
  bool FCloseRequested = false;
  bool FWindowGone = false;  // destroyed by another program
  bool FFocused = false;
  bool FLeftDownOnFrame = false;
  TKeyStateTracker FKeys;
  std::deque<uint16_t> FPostedKeyUps;
  std::vector<TPad> FPads;
};
