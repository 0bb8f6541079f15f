// The file-system services that differ between operating systems; posix/ and win32/ implement
// them (CMake picks one). Paths are UTF-8 and may use '/' on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The running program's folder, with a trailing separator ("./" when it cannot be found).
std::string ExecutableFolder();

// The user's data home as the environment gives it ($XDG_DATA_HOME; %APPDATA% on Windows) and
// the home folder ($HOME; %USERPROFILE%); "" when unset.
std::string UserDataHome();
std::string HomeFolder();

// True for an existing regular file (not a folder, pipe or device).
bool IsRegularFile(const std::string& path);
// True when the program may create files in the folder.
bool FolderWritable(const std::string& dir);
// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& dir);
// Makes a new, empty folder under the system's temporary folder; returns it with a trailing
// separator, or "" on failure.
std::string MakeTempFolder(const std::string& prefix);

// Reads the first size bytes of a regular file into out; false when the file is missing, shorter,
// unreadable or not a regular file. A pipe or device under the name is never waited on.
bool ReadFileStart(const std::string& path, uint8_t* out, size_t size);

// The result of SaveFileAtomically: where the bytes went, and why they did not ("" on success).
struct TSaveResult {
  std::string Target;
  std::string Error;
};

// Replaces the file at path with the bytes given so that a failure at any moment leaves the old
// file whole: a temporary file beside it is written, flushed to the disk and moved over it. A
// symbolic link is followed, so the bytes land where it points. A file the user protected (no
// write permission, or one that cannot be opened for writing) is never replaced.
TSaveResult SaveFileAtomically(const std::string& path, const uint8_t* data, size_t size);
