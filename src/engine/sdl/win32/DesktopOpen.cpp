// Opening pages and files on Windows: the shell knows internet shortcuts itself.
#include "engine/sdl/DesktopOpen.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>

#include "system/win32/Win32Text.h"

void OpenWithDesktop(const std::string& target) {
  if (target.empty()) return;
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are errors, as ShellExecute has always reported them.
  if (result <= 32)
    std::fprintf(stderr, "Gulpwater: cannot open %s (error %d)\n", target.c_str(),
                 static_cast<int>(result));
}
