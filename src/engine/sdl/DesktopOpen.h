// Handing a web address or a file to the desktop (posix/ and win32/ implement it).
#pragma once

#include <string>

// Opens target with what the desktop uses for it: a web address in the user's browser, a file
// with the program the system associates with it. An internet shortcut (".url") opens the page
// it names. Returns at once, never waits for the program it starts; failures go to stderr.
void OpenWithDesktop(const std::string& target);
