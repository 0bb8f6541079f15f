// The browser build's files: names, types, cache rules and gzip copies.
#include "server/PlayFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view PlayPrefix = "/play/";

struct TType {
  std::string_view Extension, ContentType;
};

// Streaming compilation of the module needs exactly application/wasm.
constexpr TType Types[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"},
};

// Letters, digits, '.', '-' and '_' only, so a name holds no '/' and names no subfolder or path
// outside webDir; a leading dot refuses ".." and hidden files.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
}

// The name must be longer than its extension; a name with no listed extension, such as
// "game.js.gz", gets an empty type and is not served.
std::string_view TypeOf(std::string_view name) {
  for (const TType& t : Types)
    if (name.size() > t.Extension.size() &&
        name.substr(name.size() - t.Extension.size()) == t.Extension)
      return t.ContentType;
  return {};
}

bool RegularFile(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One of the comma-separated names in the header, not refused with q=0.
bool Accepts(std::string_view header, std::string_view coding) {
  // E.g. "gzip;q=0" and "gzip; q=0.0" refuse gzip, while "gzip;q=0.5", "gzip, br" and
  // "gzip;level=1" accept it. Names match exactly, case included, and the first item with the name
  // decides.
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const size_t semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name != coding) continue;
    if (semi == std::string_view::npos) return true;
    std::string_view params = item.substr(semi + 1);
    params.remove_prefix(std::min(params.find_first_not_of(' '), params.size()));
    if (params.substr(0, 2) != "q=") return true;
    params.remove_prefix(2);
    return params.find_first_not_of("0.") != std::string_view::npos;
  }
  return false;
}

bool Versioned(std::string_view query) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    // True for a "v=" item not directly followed by '&', e.g. in "x=1&v=7"; "v=&x=1" does not
    // count.
    if (query.substr(0, 2) == "v=" && amp != 2) return true;
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
  }
  return false;
}

}  // namespace

bool HasBrowserBuild(const std::string& webDir) {
  // The build counts as present only when its index.html can be read.
  return !webDir.empty() && ::access((webDir + "/index.html").c_str(), R_OK) == 0;
}

TPlayFile FindPlayFile(const std::string& webDir, std::string_view path, std::string_view query,
                       std::string_view acceptEncoding) {
  TPlayFile f;
  // Each early return leaves f as it was made, which the server answers with 404.
  if (webDir.empty()) return f;
  if (path == "/play") {
    f.Status = 301;
    // The query is kept across the redirect, so "/play?v=3" goes to "/play/?v=3".
    f.Location = query.empty() ? "/play/" : "/play/?" + std::string(query);
    return f;
  }
  // Only paths under "/play/" go on; "/players" is refused here.
  if (path.substr(0, PlayPrefix.size()) != PlayPrefix) return f;
  std::string_view name = path.substr(PlayPrefix.size());
  if (name.empty()) name = "index.html";
  const std::string_view type = TypeOf(name);
  if (!PlainName(name) || type.empty()) return f;
  const std::string file = webDir + "/" + std::string(name);
  struct stat st {};
  if (!RegularFile(file, st)) return f;
  f.Status = 200;
  f.Path = file;
  f.Size = static_cast<uint64_t>(st.st_size);
  f.ContentType = type;
  // The page is always checked again, so a new build is seen at once; it names the other files
  // with their build's version, and those never change under that name.
  f.CacheControl =
      name != "index.html" && Versioned(query) ? "public, max-age=31536000, immutable" : "no-cache";
  struct stat gz {};
  if (Accepts(acceptEncoding, "gzip") && RegularFile(file + ".gz", gz) &&
      gz.st_mtime >= st.st_mtime) {
    f.Path = file + ".gz";
    f.Size = static_cast<uint64_t>(gz.st_size);
    f.Gzip = true;
  }
  return f;
}
