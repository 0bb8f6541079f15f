// The browser build served under /play/: which file a request names, its type, how long it may be
// cached, and whether the gzip copy beside it goes instead. No sockets here, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TPlayFile {
  int Status = 404;          // 200, 301 (to Location) or 404
  std::string Location;      // where a 301 sends the browser
  std::string Path;          // the file to send: the named one or its gzip copy
  std::string ContentType;   // of the named file
  std::string CacheControl;  // the Cache-Control value
  bool Gzip = false;         // Path is the gzip copy, sent with "Content-Encoding: gzip"
  uint64_t Size = 0;         // of Path
};

// True when webDir holds a browser build (its index.html can be read).
bool HasBrowserBuild(const std::string& webDir);

// The answer to GET path?query for the build in webDir. Only plain names directly in the folder
// (letters, digits, '.', '-', '_', not starting with '.') with a known type are served; a name
// with "v=" in the query is that version's file for good and may be kept for a year, anything
// else is checked again on every use. The gzip copy (NAME.gz, no older than NAME) goes to
// browsers that accept gzip.
TPlayFile FindPlayFile(const std::string& webDir, std::string_view path, std::string_view query,
                       std::string_view acceptEncoding);
