// The score server's log on standard error.
#include "server/Log.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Per kind of problem: when a line of that kind was last written (the zero time point meaning
// never) and how many have been held back since.
struct TQuiet {
  std::chrono::steady_clock::time_point Last;
  unsigned HeldBack = 0;
};

// One lock for every write to standard error and for the quiet table, so lines from different
// threads never interleave.
std::mutex& LogLock() {
  static std::mutex m;
  return m;
}

}  // namespace

void LogLine(const std::string& text) {
  // One event, one line: libraries' messages may carry line breaks of their own.
  std::string line;
  for (char c : text) {
    const bool space = c == '\n' || c == '\r' || c == '\t';
    // Runs of line breaks and tabs become one space and leading ones are dropped, e.g. "a\r\n\tb"
    // gives "a b"; ordinary spaces are kept as they are, except at the end, where all trailing
    // spaces are cut.
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::lock_guard<std::mutex> lock(LogLock());
  std::fprintf(stderr, "gulpwater-scores: %s\n", line.c_str());
  std::fflush(stderr);
}

void LogProblem(const std::string& kind, const std::string& text) {
  static std::map<std::string, TQuiet> quiet;
  const auto now = std::chrono::steady_clock::now();
  unsigned heldBack = 0;
  {
    std::lock_guard<std::mutex> lock(LogLock());
    TQuiet& q = quiet[kind];
    // A kind seen for the first time, or last written a second or more ago, is written now;
    // otherwise it is only counted.
    if (q.Last != std::chrono::steady_clock::time_point{} &&
        now - q.Last < std::chrono::seconds(1)) {
      ++q.HeldBack;
      return;
    }
    q.Last = now;
    heldBack = q.HeldBack;
    q.HeldBack = 0;
  }
  LogLine(heldBack == 0 ? text : text + " (and " + std::to_string(heldBack) + " more like it)");
}
