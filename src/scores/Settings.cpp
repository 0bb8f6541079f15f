// Reading and writing Config.cfg, and the rules that keep the local table in order.
#include "scores/Settings.h"

#include <exception>
#include <limits>

#include "engine/Errors.h"
#include "system/SystemFiles.h"

namespace {

// Layout of the 184-byte record: flags at 0-3, the extra text at 4 (a length byte plus 11
// characters), ten 16-byte entries from 16, each a 12-byte name then a 4-byte score at +12, and an
// 8-byte run counter at 176. Entry i = 2 starts at 16 + 32 = 48 with its score at 60; the last
// entry ends at 16 + 160 = 176.
constexpr size_t ExtraTextOffset = 4;
constexpr size_t HiScoresOffset = 16;
constexpr size_t EntrySize = 16;
constexpr size_t EntryScoreOffset = 12;
constexpr size_t RunCountOffset = 176;

// Writes the length byte as stored, even above N, and all N character bytes including those past
// the length. Because of this a record read and written again is unchanged.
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

// Writes the low `bytes` bytes of v, least significant first; any higher bytes are dropped.
// 0x01020304 in 4 bytes becomes 04 03 02 01.
void PutLE(TSettingsRecord& b, size_t at, uint64_t v, size_t bytes) {
  for (size_t k = 0; k < bytes; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

uint64_t GetLE(const TSettingsRecord& b, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t k = 0; k < bytes; ++k) v |= static_cast<uint64_t>(b[at + k]) << (8 * k);
  return v;
}

// Adds direction * (i + 1) to each character of entry i's name, but only within its length. The
// uint8_t cast wraps mod 256, so a shift of +1 followed by -1 restores every byte.
void ShiftNames(TSettings& s, int direction) {
  for (size_t i = 0; i < HiScoreCount; ++i) {
    TName11& name = s.HiScores[i].Name;
    const int shift = direction * static_cast<int>(i + 1);
    for (size_t k = 0; k < name.Length(); ++k)
      name.Chars[k] = static_cast<uint8_t>(name.Chars[k] + shift);
  }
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
  // The 8 bytes are read unsigned and cast back, so a negative count written by SerializeSettings
  // reads as the same value.
  s.RunCount = static_cast<int64_t>(GetLE(b, RunCountOffset, 8));
  return s;
}

void ResetHiScores(TSettings& s) {
  for (size_t i = 0; i < HiScoreCount; ++i) {
    s.HiScores[i].Name = "Anonymous";
    // Before masking, entry i gets (10 - i) * 100 points: 1000 for the best entry down to 100 for
    // the last.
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
  // Masked values do not keep the order of real scores, so the scores are unmasked for the sort
  // and masked again after it.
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
  // A file the player made read-only is read like any other.
  if (ReadFileStart(path, record.data(), record.size())) {
    s = DeserializeSettings(record);
    // Names are decoded right after reading, so from here on memory holds them as plain text.
    DecodeNames(s);
  } else {
    s = DefaultSettings();
    // The game plays on with the defaults even when they cannot be written; the caller reports it.
    try {
      SaveSettings(path, s);
    } catch (const EInOutError&) {
      // Catching the failure here lets the counting and sorting below run before the error is
      // passed on.
      saveError = std::current_exception();
    }
  }
  // Counting starts stops at the largest count rather than wrapping to a negative one.
  if (s.RunCount < std::numeric_limits<int64_t>::max()) s.RunCount += 1;
  SortHiScores(s);
  if (saveError) std::rethrow_exception(saveError);
}

void SaveSettings(const std::string& path, const TSettings& s) {
  // The names are disguised in a copy so that memory never holds them encoded, even on failure.
  TSettings onDisk = s;
  EncodeNames(onDisk);
  const TSettingsRecord record = SerializeSettings(onDisk);
  // SaveFileAtomically reports failure in r.Error instead of throwing. An empty Error means
  // success, and r.Target names the file for the message.
  const TSaveResult r = SaveFileAtomically(path, record.data(), record.size());
  if (!r.Error.empty()) throw EInOutError("Cannot save settings to '" + r.Target + "': " + r.Error);
}
