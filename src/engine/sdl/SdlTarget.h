// What the SDL platform does differently on a desktop and on a web page; desktop/ and web/ beside
// this file implement it (CMake picks one). Everything else about SDL is the same on both.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/Platform.h"

// Sets what SDL must know before it starts.
void PrepareTargetSdl();

// The window's flags besides SDL_WINDOW_SHOWN. A desktop window is resizable, so that window
// managers offer the maximise button (which means full screen); a page's canvas has its own size.
Uint32 TargetWindowFlags();

// The renderer that presents the frames, nullptr when none can be made. A desktop uses OpenGL on a
// graphics card and SDL's software renderer elsewhere; a page draws on a 2D canvas (the frame's
// exact pixels, no WebGL needed).
SDL_Renderer* CreateTargetRenderer(SDL_Window* window);

// Shows a finished frame where the target has a way of its own, and says whether it did: a page
// puts the frame's pixels straight on its 2D canvas (one conversion, none of the copies through
// SDL's renderer, which would cost more than drawing the frame). A desktop presents through the
// renderer (false).
bool PresentTargetFrame(SDL_Window* window, const TDirectDrawSurface& frame);

// Full screen on or off; false when refused at once. A desktop scales the frame to its own mode
// (the window keeps frameW x frameH when it comes back); a page asks the browser's Fullscreen API,
// which may still refuse later: see TargetLeftFullScreen.
bool SetTargetFullScreen(SDL_Window* window, bool on, int frameW, int frameH);

// True once after the page left full screen without the game asking (the browser's own key, or a
// request it refused); always false on a desktop.
bool TargetLeftFullScreen();

enum class TBoxEnd {
  NotShown,        // no box could be shown (or none is wanted): the caller writes the text out
  ReleaseKept,     // closed by a click, or by a key whose release the box kept
  ReleaseFollows,  // closed by a key press: its release will reach the window
};
// A modal message box with one OK button, shown until it is closed. A desktop shows SDL's own (none
// when GW_NO_MESSAGE_BOXES=1: nobody can press OK under a virtual display); a page draws its box
// over the game and the browser's other work goes on meanwhile.
TBoxEnd ShowTargetMessageBox(SDL_Window* window, const std::string& text,
                             const std::string& caption, TMsgIcon icon);

// Called when the game hides (hold) or shows the pointer. A desktop leaves the pointer free (the
// game moves it back to the centre itself); a page cannot move it, so it asks the browser to hold
// it (pointer lock), after which the pointer reports movements only.
void HoldTargetPointer(bool hold);
