// File-system services on POSIX systems (Linux, the BSDs, macOS).
#include "system/SystemFiles.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace {

// Closes a descriptor on every way out of a scope.
class TFdGuard {
 public:
  explicit TFdGuard(int fd) : FFd(fd) {}
  ~TFdGuard() {
    if (FFd >= 0) ::close(FFd);
  }
  TFdGuard(const TFdGuard&) = delete;
  TFdGuard& operator=(const TFdGuard&) = delete;
  int Get() const { return FFd; }
  // Closes now and reports the result; the guard then has nothing left to do.
  int Close() {
    int r = ::close(FFd);
    FFd = -1;
    return r;
  }

 private:
  int FFd;
};

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Failure(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

std::string DirectoryOf(const std::string& path) {
  std::string copy = path;
  return ::dirname(copy.data());
}

// Where a save must land: the file itself, or what a symbolic link under its name points at.
std::string SaveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;  // a dangling link is replaced like a missing file
  std::string target = real;
  std::free(real);
  return target;
}

// Why a protected file must not be replaced, or "": one without any write permission (which root
// would otherwise overwrite) or one that cannot be opened for writing (a read-only disk, an
// immutable file). Opening it writes nothing.
std::string ProtectedFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Failure("the file is read-only", EACCES);
  TFdGuard probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (probe.Get() < 0) return Failure("the file cannot be opened for writing", errno);
  return "";
}

}  // namespace

std::string ExecutableFolder() {
  std::string exe;
#if defined(__APPLE__)
  char buf[4096];
  uint32_t size = sizeof buf;
  if (_NSGetExecutablePath(buf, &size) == 0) exe = buf;
#else
  std::error_code ec;
  exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
#endif
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string UserDataHome() { return EnvValue("XDG_DATA_HOME"); }
std::string HomeFolder() { return EnvValue("HOME"); }

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderWritable(const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; }

bool MakeFolders(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec);
}

std::string MakeTempFolder(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
  if (ec || !::mkdtemp(pattern.data())) return "";
  return pattern + "/";
}

bool ReadFileStart(const std::string& path, uint8_t* out, size_t size) {
  // Non-blocking so that a pipe or a device under that name cannot stall the caller; only a
  // regular file is read.
  TFdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd.Get(), out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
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
  // the way (a directory), the exclusive create below fails and that something is left alone.
  const std::string tmp = path + ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
    r.Error = Failure("cannot clear the temporary file", errno);
    return r;
  }
  TFdGuard fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.Get() < 0) {
    r.Error = Failure("cannot create the temporary file", errno);
    return r;
  }
  auto fail = [&](const char* what) {
    const int err = errno;
    if (fd.Get() >= 0) fd.Close();
    ::unlink(tmp.c_str());
    r.Error = Failure(what, err);
    return r;
  };

  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd.Get(), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd.Get()) != 0) return fail("cannot flush");
  if (fd.Close() != 0) return fail("cannot close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace the old file");

  // Makes the rename itself durable; the data is already safe, so a failure here is not reported.
  TFdGuard dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  return r;
}
