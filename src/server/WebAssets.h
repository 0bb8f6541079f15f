// The files the pages need, built into the program so that one executable is the whole server:
// the game's script face as a web font, and a picture of the game's sea for the background.
#pragma once

#include <string_view>

// Empty when the build had no such file; the pages then fall back to a plain face or gradient.
std::string_view WebFont();
std::string_view WebBackground();
