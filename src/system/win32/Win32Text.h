// UTF-8 <-> UTF-16 for the Windows calls, and the system's text for an error code.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring Widen(const std::string& s) {
  if (s.empty()) return {};
  // The first call, with no buffer, gives the number of UTF-16 units needed; the second fills the
  // string of exactly that size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  // The same two-pass sizing as Widen, from UTF-16 to UTF-8.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// The system's one-line description of an error code (GetLastError, WSAGetLastError).
inline std::string SystemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate buf, which is why its address is
  // passed and it is released with LocalFree.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
  if (buf) LocalFree(buf);
  // Trailing line breaks, spaces and periods are trimmed so the text fits on one line after "what:
  // ".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  // A code the system has no text for reads as "error " followed by the decimal code.
  if (text.empty()) return "error " + std::to_string(code);
  return Narrow(text);
}
