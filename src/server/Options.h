// The score server's command line:
//   gulpwater-scores --listen HOST:PORT --db URL [--rate-limit N] [--web DIR]
#pragma once

#include <string>
#include <vector>

struct TServerOptions {
  std::string Host;  // as given, without the brackets of an IPv6 address
  int Port = 0;      // 0: any free port
  std::string Database;
  unsigned RateLimit = 20;
  std::string WebDir;
};

// False with one line in error when an argument is missing, unknown or malformed.
bool ParseServerOptions(const std::vector<std::string>& args, TServerOptions& out,
                        std::string& error);

constexpr const char* ServerUsage =
    "usage: gulpwater-scores --listen HOST:PORT --db URL [--rate-limit N] [--web DIR]";
