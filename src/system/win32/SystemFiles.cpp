// File-system services on Windows: wide-character calls, and MoveFileExW for the atomic save.
#include "system/SystemFiles.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "system/win32/Win32Text.h"

namespace {

std::string EnvValue(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return "";
  std::wstring v(n, L'\0');
  v.resize(GetEnvironmentVariableW(name, v.data(), n));
  return Narrow(v);
}

std::string Failure(const char* what, DWORD code) {
  return std::string(what) + ": " + SystemErrorText(code);
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Widen(utf8)); }

// Closes a handle on every way out of a scope.
class THandleGuard {
 public:
  explicit THandleGuard(HANDLE h) : FHandle(h) {}
  ~THandleGuard() { Close(); }
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }
  bool Close() {
    if (!Valid()) return true;
    const bool ok = CloseHandle(FHandle) != 0;
    FHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE FHandle;
};

// Where a save must land: the file itself, or what a symbolic link under its name points at.
std::string SaveTarget(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(PathOf(path), ec)) return path;
  const auto real = std::filesystem::weakly_canonical(PathOf(path), ec);
  return ec ? path : Narrow(real.wstring());
}

// Why a protected file must not be replaced, or "": a read-only file, or one that cannot be
// opened for writing. Opening it writes nothing.
std::string ProtectedFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
  if (attributes & FILE_ATTRIBUTE_READONLY)
    return Failure("the file is read-only", ERROR_ACCESS_DENIED);
  THandleGuard probe(CreateFileW(Widen(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.Valid()) return Failure("the file cannot be opened for writing", GetLastError());
  return "";
}

}  // namespace

std::string ExecutableFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "./";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  std::string exe = Narrow(buf);
  for (char& c : exe)
    if (c == '\\') c = '/';
  return exe.substr(0, exe.rfind('/') + 1);
}

std::string UserDataHome() { return EnvValue(L"APPDATA"); }
std::string HomeFolder() { return EnvValue(L"USERPROFILE"); }

bool IsRegularFile(const std::string& path) {
  const DWORD a = GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool FolderWritable(const std::string& dir) {
  // Folder permissions on Windows are access lists; trying is the only answer that holds.
  std::string probe = dir;
  if (!probe.empty() && probe.back() != '/' && probe.back() != '\\') probe += '/';
  probe += "gulpwater-write-test-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  THandleGuard h(CreateFileW(Widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return h.Valid();
}

bool MakeFolders(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(PathOf(dir), ec);
  return std::filesystem::is_directory(PathOf(dir), ec);
}

std::string MakeTempFolder(const std::string& prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) return "";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64() % 1000000) + "-" +
                             std::to_string(attempt);
    std::string dir = Narrow(base) + name;
    if (CreateDirectoryW(Widen(dir).c_str(), nullptr)) {
      for (char& c : dir)
        if (c == '\\') c = '/';
      return dir + "/";
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

bool ReadFileStart(const std::string& path, uint8_t* out, size_t size) {
  THandleGuard h(CreateFileW(Widen(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only a file on a disk is read: a pipe or a device under the name could stall the caller.
  if (!h.Valid() || GetFileType(h.Get()) != FILE_TYPE_DISK) return false;
  size_t got = 0;
  while (got < size) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - got, 1 << 20));
    if (!ReadFile(h.Get(), out + got, want, &n, nullptr) || n == 0) return false;
    got += n;
  }
  return true;
}

TSaveResult SaveFileAtomically(const std::string& givenPath, const uint8_t* data, size_t size) {
  TSaveResult r;
  r.Target = SaveTarget(givenPath);
  const std::string& path = r.Target;
  r.Error = ProtectedFile(path);
  if (!r.Error.empty()) return r;

  // A stale temporary file from an interrupted save is cleared first; if something else is in
  // the way (a folder), the exclusive create below fails and that something is left alone.
  const std::wstring tmp = Widen(path + ".tmp");
  if (!DeleteFileW(tmp.c_str())) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND && e != ERROR_ACCESS_DENIED) {
      r.Error = Failure("cannot clear the temporary file", e);
      return r;
    }
  }
  THandleGuard h(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    r.Error = Failure("cannot create the temporary file", GetLastError());
    return r;
  }
  auto fail = [&](const char* what) {
    const DWORD e = GetLastError();
    h.Close();
    DeleteFileW(tmp.c_str());
    r.Error = Failure(what, e);
    return r;
  };
  size_t done = 0;
  while (done < size) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
    if (!WriteFile(h.Get(), data + done, want, &n, nullptr)) return fail("cannot write");
    if (n == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return fail("cannot write");
    }
    done += n;
  }
  if (!FlushFileBuffers(h.Get())) return fail("cannot flush");
  if (!h.Close()) return fail("cannot close");
  if (!MoveFileExW(tmp.c_str(), Widen(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail("cannot replace the old file");
  return r;
}
