// The headless runner: plays the real game from a script of input and inspection commands.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

struct TRunnerOptions {
  uint32_t Seed = 1;
  std::string ProgramDir;   // with a trailing separator
  std::string ScoreServer;  // "host:port"; empty = the built-in server
};

// Runs the script; dumps go to out, errors to err. Returns the process exit code: 0 when the
// script ran to its end, 1 when the game could not start, 2 on a malformed script line.
int RunHeadlessScript(std::istream& script, const TRunnerOptions& options, std::ostream& out,
                      std::ostream& err);
