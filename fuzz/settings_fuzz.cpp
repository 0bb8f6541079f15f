// Fuzz target: Config.cfg as the game reads it at start-up (any length, any bytes), then sorted,
// a result recorded and the record saved and read back.
#include <string>

#include "FuzzSupport.h"
#include "engine/Errors.h"
#include "scores/Settings.h"
#include "scores/WorldClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/Config.cfg";
  fuzz::WriteFile(path, data, size);
  TSettings s;
  try {
    LoadSettings(path, s);
  } catch (const Exception&) {
    return 0;
  }
  for (size_t i = 1; i < HiScoreCount; ++i)
    FUZZ_CHECK((s.HiScores[i - 1].Score ^ ScoreMask) >= (s.HiScores[i].Score ^ ScoreMask));
  const uint32_t score = size >= 4 ? uint32_t(data[0]) | uint32_t(data[size - 1]) << 16 : 7;
  const int at = RecordResult(s, s.ExtraText.Text(), score ^ ScoreMask);
  FUZZ_CHECK(at >= 1 && at <= static_cast<int>(HiScoreCount));
  try {
    SaveSettings(path, s);
  } catch (const Exception&) {
    return 0;
  }
  TSettings back;
  LoadSettings(path, back);
  // Loading counts a start and sorts; nothing else may change on the way through the file.
  FUZZ_CHECK(back.MusicOn == s.MusicOn && back.SoundOn == s.SoundOn && back.Windowed == s.Windowed);
  FUZZ_CHECK(back.ExtraText == s.ExtraText);
  const TSettingsRecord a = SerializeSettings(s), b = SerializeSettings(DeserializeSettings(a));
  FUZZ_CHECK(a == b);
  return 0;
}
