// What the tests need from the system that the game itself does not (environment changes, named
// pipes), in one place so that the same tests build and run on Windows too.
#pragma once

#include <cstdlib>
#include <string>

#ifdef _WIN32
inline void SetEnv(const char* name, const char* value) { _putenv_s(name, value); }
// Windows has no named pipe in the file system; tests of one skip.
inline bool MakeNamedPipe(const std::string&) { return false; }
// Pages open through the shell, not through a program found on PATH.
constexpr bool OpensThroughXdgOpen = false;
#else
#include <sys/stat.h>

inline void SetEnv(const char* name, const char* value) { setenv(name, value, 1); }
inline bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }
constexpr bool OpensThroughXdgOpen = true;
#endif
