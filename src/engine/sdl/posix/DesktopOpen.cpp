// Opening pages and files on Linux and the BSDs, through xdg-open; internet shortcuts, which these
// desktops have no handler for, open the page they name.
#include "engine/sdl/DesktopOpen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/sdl/Shortcut.h"
#include "system/SystemFiles.h"

namespace {

// The full path of a program found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string full = end > start ? all.substr(start, end - start) : std::string(".");
    full += '/';
    full += name;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return "";
}

// The start of a file, at most 64 KiB (a shortcut is a few lines).
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    text.resize(64 * 1024);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
  }
  return text;
}

}  // namespace

void OpenWithDesktop(const std::string& target) {
  if (target.empty()) return;
  std::string arg = target;
  // Desktops here have no handler for Windows internet shortcuts: open the page they name.
  if (IsInternetShortcutName(target) && IsRegularFile(target)) {
    arg = InternetShortcutUrl(ReadSmallFile(target));
    if (arg.empty()) {
      std::fprintf(stderr, "Gulpwater: %s names no web page\n", target.c_str());
      return;
    }
  }
  std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) {
    std::fprintf(stderr, "Gulpwater: cannot open %s: xdg-open not found\n", arg.c_str());
    return;
  }
  // A name starting with '-' would be read as an option.
  if (arg[0] == '-') arg.insert(0, "./");
  const char* argv[] = {opener.c_str(), arg.c_str(), nullptr};
  // Detached through an intermediate child, so the opener is never waited for and leaves no
  // zombie; the child only makes async-signal-safe calls.
  pid_t child = fork();
  if (child == 0) {
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      execv(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}
