// Reading and writing Config.cfg, and the rules that keep the local table in order.
#include "scores/Settings.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

#include "engine/Errors.h"

namespace {

constexpr size_t ExtraTextOffset = 4;
constexpr size_t HiScoresOffset = 16;
constexpr size_t EntrySize = 16;
constexpr size_t EntryScoreOffset = 12;
constexpr size_t RunCountOffset = 176;

template <size_t N>
void PutShort(TSettingsRecord& b, size_t at, const TShortString<N>& s) {
  b[at] = s.LengthByte;
  std::copy(s.Chars.begin(), s.Chars.end(), b.begin() + at + 1);
}

template <size_t N>
TShortString<N> GetShort(const TSettingsRecord& b, size_t at) {
  TShortString<N> s;
  s.LengthByte = b[at];
  std::copy_n(b.begin() + at + 1, N, s.Chars.begin());
  return s;
}

void PutLE(TSettingsRecord& b, size_t at, uint64_t v, size_t bytes) {
  for (size_t k = 0; k < bytes; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

uint64_t GetLE(const TSettingsRecord& b, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t k = 0; k < bytes; ++k) v |= static_cast<uint64_t>(b[at + k]) << (8 * k);
  return v;
}

void ShiftNames(TSettings& s, int direction) {
  for (size_t i = 0; i < HiScoreCount; ++i) {
    TName11& name = s.HiScores[i].Name;
    const int shift = direction * static_cast<int>(i + 1);
    for (size_t k = 0; k < name.Length(); ++k)
      name.Chars[k] = static_cast<uint8_t>(name.Chars[k] + shift);
  }
}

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

// Reads the first record of an existing file; false when it cannot (missing, short, unreadable,
// not a file). A file the player made read-only is read like any other.
bool ReadRecord(const std::string& path, TSettingsRecord& out) {
  // Non-blocking so that a pipe or a device under that name cannot stall the start; only a
  // regular file is read.
  TFdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd.Get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void RaiseSaveError(const std::string& path, const char* what, int err) {
  throw EInOutError("Cannot save settings to '" + path + "': " + what + ": " + std::strerror(err));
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

// Refuses to replace a file that the player protected: one without any write permission (which
// root would otherwise overwrite) or one that cannot be opened for writing (a read-only disk, an
// immutable file). Opening it writes nothing.
void RefuseProtectedFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    RaiseSaveError(path, "the file is read-only", EACCES);
  TFdGuard probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (probe.Get() < 0) RaiseSaveError(path, "the file cannot be opened for writing", errno);
}

}  // namespace

TSettingsRecord SerializeSettings(const TSettings& s) {
  TSettingsRecord b{};
  b[0] = s.MusicOn ? 1 : 0;
  b[1] = s.SoundOn ? 1 : 0;
  b[2] = s.Windowed ? 1 : 0;
  b[3] = s.Reserved;
  PutShort(b, ExtraTextOffset, s.ExtraText);
  for (size_t i = 0; i < HiScoreCount; ++i) {
    const size_t at = HiScoresOffset + EntrySize * i;
    PutShort(b, at, s.HiScores[i].Name);
    PutLE(b, at + EntryScoreOffset, s.HiScores[i].Score, 4);
  }
  PutLE(b, RunCountOffset, static_cast<uint64_t>(s.RunCount), 8);
  return b;
}

TSettings DeserializeSettings(const TSettingsRecord& b) {
  TSettings s;
  s.MusicOn = b[0] != 0;
  s.SoundOn = b[1] != 0;
  s.Windowed = b[2] != 0;
  s.Reserved = b[3];
  s.ExtraText = GetShort<11>(b, ExtraTextOffset);
  for (size_t i = 0; i < HiScoreCount; ++i) {
    const size_t at = HiScoresOffset + EntrySize * i;
    s.HiScores[i].Name = GetShort<11>(b, at);
    s.HiScores[i].Score = static_cast<uint32_t>(GetLE(b, at + EntryScoreOffset, 4));
  }
  s.RunCount = static_cast<int64_t>(GetLE(b, RunCountOffset, 8));
  return s;
}

void ResetHiScores(TSettings& s) {
  for (size_t i = 0; i < HiScoreCount; ++i) {
    s.HiScores[i].Name = "Anonymous";
    s.HiScores[i].Score = static_cast<uint32_t>((HiScoreCount - i) * 100) ^ ScoreMask;
  }
}

TSettings DefaultSettings() {
  TSettings s;
  s.MusicOn = true;
  s.SoundOn = true;
  s.Reserved = 1;
  s.Windowed = false;
  s.RunCount = 0;
  s.ExtraText = "";
  ResetHiScores(s);
  return s;
}

void SortHiScores(TSettings& s) {
  auto& h = s.HiScores;
  for (auto& e : h) e.Score ^= ScoreMask;
  for (size_t i = 0; i + 1 < HiScoreCount; ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < HiScoreCount; ++j)
      if (h[j].Score > h[best].Score) best = j;
    if (best != i) std::swap(h[i], h[best]);
  }
  for (auto& e : h) e.Score ^= ScoreMask;
}

void EncodeNames(TSettings& s) { ShiftNames(s, +1); }
void DecodeNames(TSettings& s) { ShiftNames(s, -1); }

void LoadSettings(const std::string& path, TSettings& s) {
  TSettingsRecord record;
  std::exception_ptr saveError;
  if (ReadRecord(path, record)) {
    s = DeserializeSettings(record);
    DecodeNames(s);
  } else {
    s = DefaultSettings();
    // The game plays on with the defaults even when they cannot be written; the caller reports it.
    try {
      SaveSettings(path, s);
    } catch (const EInOutError&) {
      saveError = std::current_exception();
    }
  }
  // Counting starts stops at the largest count rather than wrapping to a negative one.
  if (s.RunCount < std::numeric_limits<int64_t>::max()) s.RunCount += 1;
  SortHiScores(s);
  if (saveError) std::rethrow_exception(saveError);
}

void SaveSettings(const std::string& givenPath, const TSettings& s) {
  const std::string path = SaveTarget(givenPath);
  RefuseProtectedFile(path);
  // The names are disguised in a copy so that memory never holds them encoded, even on failure.
  TSettings onDisk = s;
  EncodeNames(onDisk);
  const TSettingsRecord record = SerializeSettings(onDisk);

  // A stale temporary file from an interrupted save is cleared first; if something else is in
  // the way (a directory), the exclusive create below fails and that something is left alone.
  const std::string tmp = path + ".tmp";
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
    RaiseSaveError(path, "cannot clear the temporary file", errno);
  TFdGuard fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.Get() < 0) RaiseSaveError(path, "cannot create the temporary file", errno);

  auto fail = [&](const char* what) {
    const int err = errno;
    if (fd.Get() >= 0) fd.Close();
    ::unlink(tmp.c_str());
    RaiseSaveError(path, what, err);
  };

  size_t done = 0;
  while (done < record.size()) {
    ssize_t n = ::write(fd.Get(), record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd.Get()) != 0) fail("cannot flush");
  if (fd.Close() != 0) fail("cannot close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot replace the old file");

  // Makes the rename itself durable; the data is already safe, so a failure here is not reported.
  TFdGuard dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}
