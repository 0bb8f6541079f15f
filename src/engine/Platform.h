// The narrow interface between the game and the outside world. Two implementations exist:
// engine/sdl (a real window, audio device, fonts and input) and engine/headless (tests and tools:
// virtual clock, recorded calls, scripted input). Nothing else in src/ may talk to the OS directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Surface.h"
#include "engine/VirtualKeys.h"

// --- Display -------------------------------------------------------------------------------------

// Shows finished 800 x 600 frames in a window or full screen.
class IDisplay {
 public:
  virtual ~IDisplay() = default;
  // Called by TDXDraw::Initialize: (re)create the output in the mode asked; false when impossible.
  virtual bool SetMode(bool fullScreen) = 0;
  // Called by TDXDraw::Flip: show the frame now; waits for the display where the driver allows.
  virtual void Present(const TDirectDrawSurface& frame) = 0;
  // Called before entering full screen from a window: remember position, size and state.
  virtual void StoreWindowPlacement() = 0;
  // Called before leaving full screen: re-apply the remembered placement, if any, and forget it.
  virtual void RestoreWindowPlacement() = 0;
};

// --- Sound ---------------------------------------------------------------------------------------

// One playable instance of a recording; several buffers may share one recording's data.
class ISoundBuffer {
 public:
  virtual ~ISoundBuffer() = default;
  virtual void Play(bool looped) = 0;  // starts from the current position
  virtual void Stop() = 0;             // keeps the position
  virtual void SetPosition(uint32_t byteOffset) = 0;
  virtual bool IsPlaying() = 0;        // false once a one-shot play has reached the end
  virtual void SetVolume(int32_t hundredthsDb) = 0;  // 0 full, negative quieter
  virtual void SetPan(int32_t hundredthsDb) = 0;     // negative left, 0 centre, positive right
  virtual void SetFrequency(int32_t samplesPerSecond) = 0;  // 0 = the recording's own rate
};

// The audio output that sound buffers play on.
class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  // A new stopped buffer at position 0 over the WAVE format block and sample bytes; buffers made
  // from the same data pointer share it. nullptr when the format cannot be played.
  virtual std::unique_ptr<ISoundBuffer> CreateBuffer(
      const std::vector<uint8_t>& format, std::shared_ptr<const std::vector<uint8_t>> data) = 0;
};

// The music library: tracker modules by file name. Handles are opaque; 0 means failure.
class IMusicPlayer {
 public:
  virtual ~IMusicPlayer() = default;
  virtual uintptr_t SongLoadFromFile(const std::string& path) = 0;
  // Starts the song from where it stopped (or the start), looping; replaces whatever was playing.
  virtual void SongPlay(uintptr_t song) = 0;
  virtual void SongStop(uintptr_t song) = 0;
};

// --- Time, text, shell, input --------------------------------------------------------------------

// Millisecond clock for the frame timer and the message timers (wraps like a 32-bit tick count).
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t NowMs() = 0;
};

// Draws text onto a surface with the canvas font (no background). `scale` draws the letters that
// much smaller (below 1) or larger (above 1) than the font's size, on the baseline that size gives.
class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  // Called by TCanvas: the text's cell has its top-left corner at (x, y).
  virtual void DrawText(TDirectDrawSurface& surface, int x, int y, const std::string& text,
                        const TFont& font, double scale) = 0;
  // Called by TCanvas to fit text into a place: the pixels DrawText would touch with the cell at
  // (0, 0), right and bottom exclusive; an empty rectangle when nothing would show.
  virtual TRect InkBounds(const std::string& text, const TFont& font, double scale) = 0;
};

enum class TMsgIcon { None, Information, Warning, Error };

// Desktop services the game asks for between frames.
class IShell {
 public:
  virtual ~IShell() = default;
  // Modal message box with one OK button; returns when dismissed (headless: at once, recorded).
  // True when the release of the key that dismissed it will still reach the window as a key
  // release, as on desktops whose boxes close on a key press.
  virtual bool MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon) = 0;
  // Opens a URL or a file in the user's default handler; the result is ignored by the game.
  virtual void OpenURL(const std::string& target) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Shows or hides the system pointer over the game.
  virtual void SetCursorVisible(bool visible) = 0;
  virtual bool CursorVisible() = 0;
  // Pointer position in surface pixels (mapped from the screen, clamped to the frame).
  virtual void GetCursorPos(int& x, int& y) = 0;
  // Moves the pointer to a surface pixel (mapped to the screen).
  virtual void SetCursorPos(int x, int y) = 0;
  virtual bool CapsLock() = 0;
  // Queues a release of the virtual key, delivered after the current handler returns, with the
  // shift state of that moment.
  virtual void PostKeyUp(uint16_t vk) = 0;
  // Ends the message loop after the current handler (the main window closes).
  virtual void CloseWindow() = 0;
};

// Raw joystick reading; axes are in the device's own range [Min, Max].
struct TJoystickRaw {
  bool Present = false;
  int32_t Axis[3] = {0, 0, 0};
  int32_t Min[3] = {0, 0, 0};
  int32_t Max[3] = {65535, 65535, 65535};
  uint32_t Buttons = 0;  // bit i = button i pressed
};

// Polled input state, read once per frame by TDXInput::Update.
class IInputDevices {
 public:
  virtual ~IInputDevices() = default;
  // 256 bytes indexed by virtual-key code, high bit set = held.
  virtual void GetKeyboardState(uint8_t keys[256]) = 0;
  virtual bool IsForeground() = 0;
  virtual TJoystickRaw GetJoystick(int id) = 0;
};

// Everything a running game needs from its platform. Owned by the platform.
struct TPlatform {
  IDisplay* Display = nullptr;
  ISoundDevice* Sound = nullptr;  // nullptr: no audio device, the game runs silent
  IMusicPlayer* Music = nullptr;
  IClock* Clock = nullptr;
  ITextRenderer* Text = nullptr;
  IShell* Shell = nullptr;
  IInputDevices* Input = nullptr;
  std::string ProgramDir;   // the game's files (Data/, Sound/, Fonts/), with a trailing separator
  std::string SettingsDir;  // where Config.cfg is kept, with a trailing separator
};

// --- Events from the window to the game ----------------------------------------------------------

// What a platform delivers to the game. Every call runs through TApplication::Dispatch.
class IWindowEvents {
 public:
  virtual ~IWindowEvents() = default;
  virtual void KeyUp(uint16_t vk, TShiftState shift) = 0;  // a key release (also synthetic ones)
  virtual void MouseMove(int x, int y) = 0;                  // surface pixels
  virtual void MouseDown(TMouseButton button, int x, int y) = 0;
  virtual void MouseUp(TMouseButton button, int x, int y) = 0;
  virtual void Click() = 0;                                  // left button released over the surface
  virtual void CloseRequest() = 0;  // title-bar close, Alt+F4, session end: the game decides
  virtual void Activate(bool active) = 0;                    // focus gained / lost
  virtual void SysCommand(uint32_t command) = 0;  // 0xF030 maximise, 0xF020 minimise
  // Another program destroyed the window: the game ends now, keeping what it would keep on a
  // confirmed close.
  virtual void WindowDestroyed() = 0;
};
