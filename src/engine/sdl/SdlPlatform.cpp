// The SDL window, renderer, event loop, input devices and desktop services of the game.
#include "engine/sdl/SdlPlatform.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/Errors.h"
#include "engine/sdl/DesktopOpen.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlTarget.h"
#include "engine/sdl/SdlX11.h"
#include "engine/sdl/text/SdlTextRenderer.h"
#include "system/GameFolders.h"
#include "system/SystemFiles.h"

namespace {

constexpr uint32_t KSysCommandMaximize = 0xF030, KSysCommandMinimize = 0xF020,
                   KSysCommandRestore = 0xF120;

}  // namespace

TSdlPlatform::TSdlPlatform(const std::string& programDir) {
  // Ctrl+C and SIGTERM end the program as they end any other; only the window's close button
  // asks the game.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The close button arrives once, as a window event; not a second time as SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Joystick positions stay current while another window has the focus (the game ignores them
  // then), so a stick already held when the focus comes back reads right away.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  PrepareTargetSdl();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Exception(std::string("Cannot start the display: ") + SDL_GetError());
  // Pads are a convenience: without them the keyboard and the mouse still play the game.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "Gulpwater: no joysticks (%s)\n", SDL_GetError());
  KeepXErrorsNonFatal();

  FWindow = SDL_CreateWindow("Gulpwater", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             FrameWidth, FrameHeight, SDL_WINDOW_SHOWN | TargetWindowFlags());
  if (FWindow == nullptr) {
    std::string msg = std::string("Cannot open the window: ") + SDL_GetError();
    SDL_Quit();
    throw Exception(msg);
  }
  FRenderer = CreateTargetRenderer(FWindow);
  if (FRenderer == nullptr) {
    std::string msg = std::string("Cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(FWindow);
    SDL_Quit();
    throw Exception(msg);
  }
  // Resizable only so that window managers offer the maximise button (which means full screen);
  // the window itself keeps its 800 x 600 (see SDL_WINDOWEVENT_SIZE_CHANGED).
  SDL_SetWindowMinimumSize(FWindow, FrameWidth, FrameHeight);
  SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
  SDL_RenderClear(FRenderer);
  SDL_RenderPresent(FRenderer);
  // Key releases are all the game reads from the keyboard; no text composition.
  SDL_StopTextInput();
  WatchForWindowDestruction();
  FFocused = (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;

  // Pads plugged in before the start steer from the first frame; their device-added events,
  // still queued, then find them open already.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);

  if (programDir.empty()) {
    const TGameFolders folders = GameFolders();
    FPlatform.ProgramDir = folders.Data;
    FPlatform.SettingsDir = folders.Settings;
  } else {
    FPlatform.ProgramDir = FPlatform.SettingsDir = programDir;
  }
  FText = std::make_unique<TSdlTextRenderer>(FPlatform.ProgramDir);
  // Without a sound card the game runs silent (Sound stays nullptr); music still loads.
  FSound = std::make_unique<TSdlSound>();
  FPlatform.Display = this;
  FPlatform.Clock = this;
  FPlatform.Shell = this;
  FPlatform.Input = this;
  FPlatform.Text = FText.get();
  FPlatform.Music = FSound->MusicPlayer();
  FPlatform.Sound = FSound->SoundDevice();
}

TSdlPlatform::~TSdlPlatform() {
  for (TPad& p : FPads) {
    if (p.Controller)
      SDL_GameControllerClose(p.Controller);
    else if (p.Joystick)
      SDL_JoystickClose(p.Joystick);
  }
  FText.reset();
  FSound.reset();
  if (FTexture) SDL_DestroyTexture(FTexture);
  if (FRenderer) SDL_DestroyRenderer(FRenderer);
  if (FWindowGone) {
    // SDL would wait for ever for the destroyed window to be unmapped, in SDL_DestroyWindow as in
    // SDL_Quit; the process is about to end, so the window and the display connection are left to
    // it.
    return;
  }
  if (FWindow) {
    // SDL wakes its own event wait through a second X connection; the last wake-up may still be
    // on its way to the window, and a BadWindow for it would end the program with an error at
    // SDL_Quit, after Xlib's default error handling is back.
    SDL_HideWindow(FWindow);
    SyncWithXServer(FWindow);
    SDL_DestroyWindow(FWindow);
  }
  SDL_Quit();
}

// --- Loop
// ------------------------------------------------------------------------------------------

int TSdlPlatform::Run(TApplication& app, IWindowEvents& events) {
  if (FCloseRequested) app.Terminate();
  while (!app.Terminated()) Step(app, events, -1);
  FApp = nullptr;
  FEvents = nullptr;
  return 0;
}

void TSdlPlatform::Step(TApplication& app, IWindowEvents& events, int64_t maxWaitMs) {
  FApp = &app;
  FEvents = &events;
  int64_t wait = app.MsUntilNextDue();
  if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs)) wait = maxWaitMs;
  SDL_Event e;
  int got;
  if (wait == 0)
    got = SDL_PollEvent(&e);
  else if (wait < 0)
    got = SDL_WaitEvent(&e);
  else
    got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<int64_t>(wait, INT_MAX)));
  while (got && !app.Terminated()) {
    HandleEvent(e);
    got = SDL_PollEvent(&e);
  }
  if (app.Terminated()) return;
  if (TargetLeftFullScreen() && FFullScreen) {
    // The page left full screen by itself (the browser's own key, or a request it refused): the
    // game hears it as the command that brings a window back.
    IWindowEvents* ev = FEvents;
    Deliver([ev] { ev->SysCommand(KSysCommandRestore); });
    if (app.Terminated()) return;
  }
  app.RunDue();
  DeliverPostedKeyUps();
}

void TSdlPlatform::Deliver(const std::function<void()>& handler) {
  if (FApp->Terminated()) return;
  FApp->Dispatch(handler);
  DeliverPostedKeyUps();
}

void TSdlPlatform::DeliverPostedKeyUps() {
  // Releases posted by a release handler are delivered too, each after the one that posted it.
  while (!FPostedKeyUps.empty() && !FApp->Terminated()) {
    uint16_t vk = FPostedKeyUps.front();
    FPostedKeyUps.pop_front();
    TShiftState shift = FKeys.Shift();
    IWindowEvents* events = FEvents;
    FApp->Dispatch([events, vk, shift] { events->KeyUp(vk, shift); });
  }
}

void TSdlPlatform::HandleEvent(const SDL_Event& e) {
  IWindowEvents* ev = FEvents;
  switch (e.type) {
    case SDL_QUIT:
      Deliver([ev] { ev->CloseRequest(); });
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_KEYDOWN: {
      uint16_t vk = VirtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
      if (vk) FKeys.Press(e.key.keysym.scancode, vk);
      break;
    }
    case SDL_KEYUP: {
      uint16_t vk = VirtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
      FKeys.Release(e.key.keysym.scancode);
      TShiftState shift = ShiftStateFor(e.key.keysym.mod);
      if (vk) Deliver([ev, vk, shift] { ev->KeyUp(vk, shift); });
      break;
    }
    case SDL_MOUSEMOTION: {
      int x, y;
      OutputToFrame(WindowBox(), e.motion.x, e.motion.y, x, y);
      Deliver([ev, x, y] { ev->MouseMove(x, y); });
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      TMouseButton button;
      if (e.button.button == SDL_BUTTON_LEFT)
        button = TMouseButton::Left;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        button = TMouseButton::Right;
      else if (e.button.button == SDL_BUTTON_MIDDLE)
        button = TMouseButton::Middle;
      else
        break;
      TLetterbox box = WindowBox();
      int x, y;
      OutputToFrame(box, e.button.x, e.button.y, x, y);
      bool onFrame = OutputInsideFrame(box, e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (button == TMouseButton::Left) FLeftDownOnFrame = onFrame;
        Deliver([ev, button, x, y] { ev->MouseDown(button, x, y); });
      } else {
        Deliver([ev, button, x, y] { ev->MouseUp(button, x, y); });
        if (button == TMouseButton::Left) {
          // A click is a press and a release both over the frame, as on a window control.
          if (onFrame && FLeftDownOnFrame) Deliver([ev] { ev->Click(); });
          FLeftDownOnFrame = false;
        }
      }
      break;
    }
    case SDL_RENDER_DEVICE_RESET:
      FTexture = nullptr;  // gone with the device; the next frame makes a new one
      break;
    case SDL_JOYDEVICEADDED:
      OpenPad(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      ClosePad(e.jdevice.which);
      break;
    case SDL_SYSWMEVENT:
      // Another program destroyed the window: nothing can be shown any more, so the game ends
      // as if its close had been answered YES, keeping its settings.
      if (!FWindowGone && WindowDestroyed(e, FWindow)) {
        FWindowGone = true;
        Deliver([ev] { ev->WindowDestroyed(); });
      }
      break;
    default:
      break;
  }
}

void TSdlPlatform::HandleWindowEvent(const SDL_WindowEvent& w) {
  IWindowEvents* ev = FEvents;
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (FFocused) break;
      FFocused = true;
      FApp->SetActive(true);
      Deliver([ev] { ev->Activate(true); });
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!FFocused) break;
      FFocused = false;
      FKeys.Clear();  // releases made elsewhere never reach us
      FLeftDownOnFrame = false;
      FApp->SetActive(false);
      Deliver([ev] { ev->Activate(false); });
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The maximise button means full screen; the window itself is never maximised. A window
      // manager may also report full screen as maximised: that one is no request.
      if (FFullScreen || (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_FULLSCREEN)) break;
      SDL_RestoreWindow(FWindow);
      Deliver([ev] { ev->SysCommand(KSysCommandMaximize); });
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Deliver([ev] { ev->CloseRequest(); });
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Deliver([ev] { ev->SysCommand(KSysCommandMinimize); });
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // A window dragged to another size goes back to the frame's size; full screen and the
      // moment of un-maximising are left alone.
      Uint32 flags = SDL_GetWindowFlags(FWindow);
      if (FFullScreen ||
          (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        break;
      if (w.data1 != FrameWidth || w.data2 != FrameHeight)
        SDL_SetWindowSize(FWindow, FrameWidth, FrameHeight);
      break;
    }
    default:
      break;
  }
}

// --- Display
// ---------------------------------------------------------------------------------------

bool TSdlPlatform::SetMode(bool fullScreen) {
  if (!SetTargetFullScreen(FWindow, fullScreen, FrameWidth, FrameHeight)) return false;
  FFullScreen = fullScreen;
  return true;
}

void TSdlPlatform::StoreWindowPlacement() {
  if (FFullScreen) return;
  SDL_GetWindowPosition(FWindow, &FStoredX, &FStoredY);
  FPlacementStored = true;
}

void TSdlPlatform::RestoreWindowPlacement() {
  if (!FPlacementStored) return;
  FPlacementStored = false;
  // In full screen the window manager keeps the windowed position itself; the game centres the
  // window again when it leaves full screen.
  if (!FFullScreen) SDL_SetWindowPosition(FWindow, FStoredX, FStoredY);
}

TLetterbox TSdlPlatform::WindowBox() {
  int w = FrameWidth, h = FrameHeight;
  SDL_GetWindowSize(FWindow, &w, &h);
  return FitFrame(w, h, FrameWidth, FrameHeight);
}

void TSdlPlatform::Present(const TDirectDrawSurface& frame) {
  if (frame.Width() <= 0 || frame.Height() <= 0) return;
  if (PresentTargetFrame(FWindow, frame)) return;
  if (FTexture == nullptr || FTextureW != frame.Width() || FTextureH != frame.Height()) {
    if (FTexture) SDL_DestroyTexture(FTexture);
    // RGB888 is 0x00RRGGBB in a 32-bit word, the layout of our surfaces.
    FTexture = SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 frame.Width(), frame.Height());
    if (FTexture == nullptr) return;
    FTextureW = frame.Width();
    FTextureH = frame.Height();
  }
  SDL_UpdateTexture(FTexture, nullptr, frame.Pixels(), frame.Width() * 4);
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(FRenderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  TLetterbox box = FitFrame(ow, oh, frame.Width(), frame.Height());
  SDL_Rect dst{box.X, box.Y, box.W, box.H};
  // Smooth scaling in full screen; an exact copy (and much less work for a software GL) at 1:1.
  SDL_SetTextureScaleMode(FTexture, box.W == frame.Width() && box.H == frame.Height()
                                        ? SDL_ScaleModeNearest
                                        : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
  SDL_RenderClear(FRenderer);
  SDL_RenderCopy(FRenderer, FTexture, nullptr, &dst);
  SDL_RenderPresent(FRenderer);
}

// --- Clock
// -----------------------------------------------------------------------------------------

uint32_t TSdlPlatform::NowMs() { return SDL_GetTicks(); }

// --- Shell
// -----------------------------------------------------------------------------------------

bool TSdlPlatform::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon) {
  const TBoxEnd end = ShowTargetMessageBox(FWindow, text, caption, icon);
  if (end == TBoxEnd::NotShown) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return false;
  }
  FKeys.Clear();  // keys went to the box while it was up
  return end == TBoxEnd::ReleaseFollows;
}

void TSdlPlatform::OpenURL(const std::string& target) { OpenWithDesktop(target); }

bool TSdlPlatform::FileExists(const std::string& path) { return IsRegularFile(path); }

void TSdlPlatform::SetCursorVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  HoldTargetPointer(!visible);
}

bool TSdlPlatform::CursorVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void TSdlPlatform::GetCursorPos(int& x, int& y) {
  // The desktop position minus the window's, so a pointer outside the window reads clamped.
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(FWindow, &wx, &wy);
  OutputToFrame(WindowBox(), gx - wx, gy - wy, x, y);
}

void TSdlPlatform::SetCursorPos(int x, int y) {
  int ox, oy;
  FrameToOutput(WindowBox(), x, y, ox, oy);
  SDL_WarpMouseInWindow(FWindow, ox, oy);
}

bool TSdlPlatform::CapsLock() { return (SDL_GetModState() & KMOD_CAPS) != 0; }

void TSdlPlatform::PostKeyUp(uint16_t vk) { FPostedKeyUps.push_back(vk); }

void TSdlPlatform::CloseWindow() {
  FCloseRequested = true;
  if (FApp) FApp->Terminate();
}

// --- Input
// -----------------------------------------------------------------------------------------

void TSdlPlatform::GetKeyboardState(uint8_t keys[256]) { FKeys.Fill(keys); }

bool TSdlPlatform::IsForeground() { return FFocused; }

void TSdlPlatform::OpenPad(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const TPad& p : FPads)
    if (p.Instance == id) return;
  TPad pad;
  if (SDL_IsGameController(deviceIndex)) {
    pad.Controller = SDL_GameControllerOpen(deviceIndex);
    if (pad.Controller) pad.Joystick = SDL_GameControllerGetJoystick(pad.Controller);
  }
  if (pad.Joystick == nullptr) pad.Joystick = SDL_JoystickOpen(deviceIndex);
  if (pad.Joystick == nullptr) return;
  pad.Instance = SDL_JoystickInstanceID(pad.Joystick);
  FPads.push_back(pad);
}

void TSdlPlatform::ClosePad(SDL_JoystickID instance) {
  for (auto it = FPads.begin(); it != FPads.end(); ++it) {
    if (it->Instance != instance) continue;
    if (it->Controller)
      SDL_GameControllerClose(it->Controller);
    else
      SDL_JoystickClose(it->Joystick);
    FPads.erase(it);
    return;
  }
}

TJoystickRaw TSdlPlatform::GetJoystick(int id) {
  if (id < 0 || id >= static_cast<int>(FPads.size())) return TJoystickRaw{};
  const TPad& p = FPads[id];
  TPadInput in;
  if (p.Controller) {
    SDL_GameController* c = p.Controller;
    in.Axis[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    in.Axis[1] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    // The triggers share the third axis, left trigger towards the maximum.
    int z = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) -
            SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    in.Axis[2] = static_cast<int16_t>(std::clamp(z, -32768, 32767));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
      if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
        in.Buttons |= 1u << b;
    in.DpadLeft = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    in.DpadRight = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    in.DpadUp = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    in.DpadDown = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  } else {
    SDL_Joystick* j = p.Joystick;
    int axes = std::min(SDL_JoystickNumAxes(j), 3);
    for (int a = 0; a < axes; ++a) in.Axis[a] = SDL_JoystickGetAxis(j, a);
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b)
      if (SDL_JoystickGetButton(j, b)) in.Buttons |= 1u << b;
    if (SDL_JoystickNumHats(j) > 0) {
      Uint8 hat = SDL_JoystickGetHat(j, 0);
      in.DpadLeft = hat & SDL_HAT_LEFT;
      in.DpadRight = hat & SDL_HAT_RIGHT;
      in.DpadUp = hat & SDL_HAT_UP;
      in.DpadDown = hat & SDL_HAT_DOWN;
    }
  }
  return JoystickRawFrom(in);
}
