// X11 specifics of the SDL platform.
#pragma once

struct SDL_Window;
union SDL_Event;

// Makes X protocol errors non-fatal while the platform runs: they are reported on stderr instead
// of ending the program (Xlib's default). Does nothing unless SDL drives an X display.
void KeepXErrorsNonFatal();

// Asks SDL for the raw X events, so that WindowDestroyed can see them. No-op off X11.
void WatchForWindowDestruction();

// True when the event says that another program destroyed the game's window (X11 only).
bool WindowDestroyed(const SDL_Event& e, SDL_Window* window);

// Waits until the X server has handled everything sent so far, so that no request still in flight
// on SDL's helper connection meets a window that is about to be destroyed. No-op off X11.
void SyncWithXServer(SDL_Window* window);
