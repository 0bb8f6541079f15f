// Reading the web address out of a Windows internet shortcut.
#include "engine/sdl/Shortcut.h"

#include <cctype>

namespace {

// Strips spaces and tabs from both ends but a carriage return only from the end, so lines saved
// with CRLF endings compare like plain ones.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Case-insensitive byte comparison; different lengths never match, so "url" equals "URL" but not
// "URLs".
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Only web pages are opened: a shortcut to a local program or file would run it.
bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (StartsWithText(url, "http://"))
    rest = url.substr(7);
  else if (StartsWithText(url, "https://"))
    rest = url.substr(8);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  // Scans the whole address, scheme included; any space or control byte rejects it.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

std::string InternetShortcutUrl(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Only keys under an [InternetShortcut] header count; any other header ends that section.
  bool inSection = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      inSection = SameText(line, "[InternetShortcut]");
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos || !SameText(Trim(line.substr(0, eq)), "URL"))
      continue;
    const std::string_view url = Trim(line.substr(eq + 1));
    // The first URL key decides: an address that is not a web page gives an empty string, and
    // later URL keys are never read.
    return IsWebAddress(url) ? std::string(url) : std::string();
  }
  return "";
}

bool IsInternetShortcutName(std::string_view name) {
  // ".url" alone is not a shortcut name: one character must come before it.
  return name.size() > 4 && SameText(name.substr(name.size() - 4), ".url");
}
