// Windows internet shortcuts (".url" files), which desktops other than Windows do not open.
#pragma once

#include <string>
#include <string_view>

// The web address of an internet shortcut's text: the URL= line of its [InternetShortcut]
// section, when it is an http or https address with no spaces or control characters; else "".
std::string InternetShortcutUrl(std::string_view text);

// True when the name ends in ".url", in any letter case.
bool IsInternetShortcutName(std::string_view name);
