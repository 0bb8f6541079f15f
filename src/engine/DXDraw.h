// The display component: the 800 x 600 back surface, window/full-screen mode, and presenting.
#pragma once

#include <functional>
#include <vector>

#include "engine/Platform.h"
#include "engine/Surface.h"

// Owns the back surface the game draws on and shows it through the platform display. Components
// that hold surfaces (image lists, the sprite engine) listen to its initialise/finalise events.
class TDXDraw {
 public:
  static constexpr int SurfaceWidth = 800, SurfaceHeight = 600;

  explicit TDXDraw(IDisplay* display) : FDisplay(display) {}

  // Options the game changes: full screen or window. Takes effect at the next Initialize.
  bool FullScreenOption = false;
  // Display mode asked for in full screen (the desktop's own mode is used; kept for the message).
  int DisplayWidth = 800, DisplayHeight = 600, DisplayBitCount = 32;

  // Finalizes, switches the platform output to the mode asked for, creates the surface and tells
  // the listeners. Raises EDXDrawError when the output cannot be set up.
  void Initialize();
  void Finalize();
  bool Initialized() const { return FInitialized; }
  bool FullScreen() const { return FInitialized && FFullScreenNow; }

  bool CanDraw() const { return FInitialized; }
  void Flip();
  TDirectDrawSurface& Surface() { return FSurface; }

  struct TListener {
    std::function<void()> OnInitialize;  // surfaces exist: bind and rebuild pictures
    std::function<void()> OnFinalize;    // surfaces go away
  };
  void AddListener(TListener l) { FListeners.push_back(std::move(l)); }

  uint32_t ColorTable[256] = {};
  uint32_t DefaultColorTable[256] = {};
  void UpdatePalette() {}  // palettes matter only in 256-colour modes, which this display never uses

 private:
  IDisplay* FDisplay;
  bool FInitialized = false;
  bool FFullScreenNow = false;
  TDirectDrawSurface FSurface;
  std::vector<TListener> FListeners;
};
