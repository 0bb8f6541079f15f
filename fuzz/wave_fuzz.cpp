// Fuzz target: sound recordings, as a wave archive (Sound/*.dxg) loaded, restored on the software
// mixer, every item played and mixed, or as a single RIFF WAVE file.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Errors.h"
#include "engine/Mixer.h"
#include "engine/Waves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool single = data[0] & 1;
  const uint8_t knobs = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);

  TMixer mixer(44100);
  TWaveCollection list;
  try {
    if (single) {
      TWaveCollectionItem& item = list.Add();
      item.Wave.LoadFromBytes(bytes);
      item.SetLooped(knobs & 2);
      item.Frequency = (knobs & 4) ? 300 : 0;
      item.Pan = (knobs & 8) ? -2000 : 0;
    } else {
      list.LoadFromStream(bytes);
    }
    list.Initialize(&mixer);
    list.Restore();
    for (int i = 0; i < list.Count(); ++i) {
      list.Items(i).SetMaxPlayingCount(2);
      list.Items(i).Play();
      list.Items(i).Play();
    }
  } catch (const Exception&) {
    return 0;
  }
  int16_t out[2 * 512];
  for (int block = 0; block < 4; ++block) mixer.Mix(out, 512);
  for (int i = 0; i < list.Count(); ++i) list.Items(i).Stop();
  mixer.Mix(out, 512);
  std::vector<uint8_t> again;
  list.SaveToStream(again);
  return 0;
}
