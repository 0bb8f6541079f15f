// What the browser tests reach of the running game. Only test builds have the hooks
// (TestHooks.cpp, scripts/build-web.sh with GW_WEB_TEST=1); the game players get has none
// (NoTestHooks.cpp).
#pragma once

#include <cstdint>

class TForm1;

// The seed of the game's dice: a test build takes "?seed=N" from the page's address, so that a
// test sees the same game as the headless runner; otherwise the one given.
uint32_t TestSeed(uint32_t otherwise);

// Lets the page's test code look at and steer this form (window.gwTest in a test build).
void ExposeTestHooks(TForm1& form);
