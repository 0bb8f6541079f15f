// The settings record kept in Config.cfg: options, the local top-ten table and the start counter.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every score the game keeps is held XOR this value, in memory and in the file.
constexpr uint32_t ScoreMask = 0x6A2F;

// A length-prefixed single-byte text of fixed capacity N, laid out as in the file: one length byte
// and N character bytes. Bytes past the length are kept as they lie, so that a record read and
// written again is byte for byte the same. A length byte above N (a damaged file) is kept too, but
// every use clamps it to N so nothing ever reads or writes past the field.
template <size_t N>
struct TShortString {
  static_assert(N > 0 && N < 256);
  static constexpr size_t Capacity = N;

  uint8_t LengthByte = 0;
  std::array<uint8_t, N> Chars{};

  TShortString() = default;
  TShortString(std::string_view s) { Assign(s); }  // NOLINT: plain text converts implicitly

  size_t Length() const { return std::min<size_t>(LengthByte, N); }
  std::string Text() const {
    return std::string(reinterpret_cast<const char*>(Chars.data()), Length());
  }

  // Stores at most N characters; the bytes after them stay as they were.
  void Assign(std::string_view s) {
    size_t n = std::min(s.size(), N);
    std::copy_n(reinterpret_cast<const uint8_t*>(s.data()), n, Chars.begin());
    LengthByte = static_cast<uint8_t>(n);
  }
  TShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  // Compares the texts only, not the bytes past the length.
  bool operator==(std::string_view s) const { return Text() == s; }
  bool operator==(const TShortString& o) const { return Text() == o.Text(); }
};

using TName11 = TShortString<11>;

// One line of the local table; Score is held XOR ScoreMask.
struct THiScoreEntry {
  TName11 Name;
  uint32_t Score = ScoreMask;
};

constexpr size_t HiScoreCount = 10;
constexpr size_t SettingsRecordSize = 184;

// Everything the game remembers between runs. HiScores[0] is the table's entry 1 (the best); in
// memory the names are always plain text, only the file holds them encoded.
struct TSettings {
  bool MusicOn = true;
  bool SoundOn = true;
  bool Windowed = false;
  uint8_t Reserved = 1;  // written 1 with the defaults, otherwise carried along; never interpreted
  TName11 ExtraText;
  std::array<THiScoreEntry, HiScoreCount> HiScores{};
  int64_t RunCount = 0;
};

using TSettingsRecord = std::array<uint8_t, SettingsRecordSize>;

// The 184-byte file layout, little-endian, names written exactly as they are in the record given
// (encoding them is the caller's business). A flag byte other than 0 reads as true and is written
// back as 1.
TSettingsRecord SerializeSettings(const TSettings& s);
TSettings DeserializeSettings(const TSettingsRecord& bytes);

// The default table: entry i is "Anonymous" with (11 - i) * 100 points, masked. Does not save.
void ResetHiScores(TSettings& s);
// Every field at its default (the table from ResetHiScores, Reserved 1, RunCount 0).
TSettings DefaultSettings();

// Orders the table by real score, best first. A selection sort that swaps whole entries, so entries
// with equal scores may change their relative order.
void SortHiScores(TSettings& s);

// The file's name disguise: each character of entry i's name (i = 1..10) is shifted by +i mod 256;
// DecodeNames undoes it. ExtraText is not touched.
void EncodeNames(TSettings& s);
void DecodeNames(TSettings& s);

// Reads the settings from the file at path (Config.cfg in the settings folder). A file that can only be
// read is read. A missing, short or unreadable file gives the defaults, which are written unless a
// file is there that may not be written (see SaveSettings). A longer file is read from its first 184
// bytes. Then RunCount goes up by one (in memory; it stays at the largest value once there) and the
// table is sorted. A failure to write the defaults raises EInOutError, after s is complete.
void LoadSettings(const std::string& path, TSettings& s);

// Writes the settings to path. The new record goes to a temporary file beside the old one, is
// flushed to disk and then renamed over it, so a failed save leaves the old file as it was. A file
// that the player protected (no write permission, or one that cannot be opened for writing) is
// never replaced: the save fails. A symbolic link is followed, so the save lands where it points.
// Raises EInOutError on any failure. The names in s stay plain whatever happens.
void SaveSettings(const std::string& path, const TSettings& s);
