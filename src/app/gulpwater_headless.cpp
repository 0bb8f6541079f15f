// Program entry of the headless runner: the real game driven by a script, for tests and reviews.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/headless/ScriptRunner.h"
#include "system/SystemFiles.h"

namespace {

// Prints the accepted command form and returns 2, the exit code every argument error in main gives
// back.
int Usage() {
  std::cerr << "usage: gulpwater-headless [--seed N] [--program-dir DIR] "
               "[--score-server HOST:PORT] SCRIPT|-\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TRunnerOptions o;
  o.ProgramDir = ExecutableFolder();
  std::string script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Returns the argument after the option and moves i past it, or null when the option is the
    // last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--seed") {
      const char* v = value();
      if (!v) return Usage();
      char* end = nullptr;
      unsigned long long n = std::strtoull(v, &end, 10);
      // Rejects trailing characters, an empty number and values above 32 bits: "12x" stops at 'x',
      // so *end is not 0.
      if (*end != 0 || end == v || n > 0xFFFFFFFFull) return Usage();
      o.Seed = static_cast<uint32_t>(n);
    } else if (a == "--program-dir") {
      const char* v = value();
      if (!v) return Usage();
      o.ProgramDir = v;
      // Ends the folder with a separator, so file names can be appended to it directly.
      if (o.ProgramDir.empty() || (o.ProgramDir.back() != '/' && o.ProgramDir.back() != '\\'))
        o.ProgramDir += '/';
    } else if (a == "--score-server") {
      const char* v = value();
      if (!v) return Usage();
      o.ScoreServer = v;
    } else if (script.empty() && (a == "-" || a[0] != '-')) {
      script = a;
    } else {
      return Usage();
    }
  }
  if (script.empty()) return Usage();
  // A script of "-" is read from standard input.
  if (script == "-") return RunHeadlessScript(std::cin, o, std::cout, std::cerr);
  std::ifstream in(script);
  if (!in) {
    std::cerr << "gulpwater-headless: cannot read " << script << "\n";
    return 2;
  }
  return RunHeadlessScript(in, o, std::cout, std::cerr);
}
