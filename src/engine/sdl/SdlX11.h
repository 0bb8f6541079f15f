// X11 specifics of the SDL platform.
#pragma once

struct SDL_Window;

// Makes X protocol errors non-fatal while the platform runs: they are reported on stderr instead
// of ending the program (Xlib's default). Does nothing unless SDL drives an X display.
void KeepXErrorsNonFatal();

// Waits until the X server has handled everything sent so far, so that no request still in flight
// on SDL's helper connection meets a window that is about to be destroyed. No-op off X11.
void SyncWithXServer(SDL_Window* window);
