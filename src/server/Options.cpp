// Reading the score server's command line.
#include "server/Options.h"

#include <sys/stat.h>

namespace {

// Only plain decimal digits, one to ten of them, pass: no sign, spaces or empty text; a value
// above max is refused, e.g. "65536" for a port.
bool ParseNumber(const std::string& s, unsigned long max, unsigned long& out) {
  if (s.empty() || s.size() > 10) return false;
  unsigned long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

bool ParseListen(const std::string& text, TServerOptions& out) {
  std::string host, port;
  // A bracketed IPv6 host: "[::1]:8080" gives host "::1" and port "8080"; the ']' must be followed
  // by ':' and something after it.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    // Without brackets exactly one colon is allowed, so "::1:80" is refused, while "localhost:0"
    // gives port 0.
    if (colon == std::string::npos || text.find(':') != colon) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  unsigned long p = 0;
  // An empty host, as in ":80" or "[]:80", is refused.
  if (host.empty() || !ParseNumber(port, 65535, p)) return false;
  out.Host = host;
  out.Port = static_cast<int>(p);
  return true;
}

}  // namespace

bool ParseServerOptions(const std::vector<std::string>& args, TServerOptions& out,
                        std::string& error) {
  bool listen = false, db = false;
  // Each flag takes the next argument as its value; a flag given twice keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--listen" && a != "--db" && a != "--rate-limit" && a != "--web") {
      error = "unknown argument '" + a + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--listen") {
      if (!ParseListen(v, out)) {
        error = "--listen takes HOST:PORT (a port from 0 to 65535), not '" + v + "'";
        return false;
      }
      listen = true;
    } else if (a == "--db") {
      // Only the scheme is checked here; "sqlite:" with nothing after it is refused below.
      if (v.rfind("sqlite:", 0) != 0 && v.rfind("postgresql://", 0) != 0 &&
          v.rfind("postgres://", 0) != 0) {
        error = "--db takes sqlite:PATH or postgresql://..., not '" + v + "'";
        return false;
      }
      if (v == "sqlite:") {
        error = "--db sqlite: needs a file path";
        return false;
      }
      out.Database = v;
      db = true;
    } else if (a == "--rate-limit") {
      unsigned long n = 0;
      if (!ParseNumber(v, 1000000, n)) {
        error = "--rate-limit takes a whole number from 0 to 1000000, not '" + v + "'";
        return false;
      }
      out.RateLimit = static_cast<unsigned>(n);
    } else {
      struct stat st {};
      // The folder must already exist when the options are read.
      if (::stat(v.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "--web takes a folder, and '" + v + "' is not one";
        return false;
      }
      out.WebDir = v;
    }
  }
  if (!listen || !db) {
    // With both missing, only --listen is reported.
    error = listen ? "--db is required" : "--listen is required";
    return false;
  }
  return true;
}
