// Fuzz target: a picture archive read, restored into surfaces and every pattern drawn each way the
// game draws, as the game does with Data/*.dxg.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Errors.h"
#include "engine/Pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TDirectDrawSurface screen(160, 120);
  TPictureCollection list;
  try {
    list.LoadFromStream(std::vector<uint8_t>(data, data + size));
    list.BuildColorTable();
    list.Initialize(true);
    list.Restore();
  } catch (const Exception&) {
    return 0;
  }
  for (int i = 0; i < list.Count(); ++i) {
    TPictureCollectionItem& item = list.Items(i);
    FUZZ_CHECK(item.Picture.Pixels.size() ==
               static_cast<size_t>(item.Picture.Width < 0 ? 0 : item.Picture.Width) *
                   static_cast<size_t>(item.Picture.Height < 0 ? 0 : item.Picture.Height));
    FUZZ_CHECK(list.IndexOf(item.Name()) >= 0);
    const int patterns = static_cast<int>(item.Patterns().size());
    // One past each end too: the draws must ignore an index out of range.
    for (int p = -1; p <= patterns; ++p) {
      const int w = item.Width(), h = item.Height();
      item.DrawAt(screen, -w / 2, 60, p);
      item.DrawStretched(screen, TRect{10, 10, 10 + 2 * (w % 200), 10 + 2 * (h % 200)}, p);
      item.DrawBlended(screen, TRect{-5, -5, 40, 40}, p, 128);
      item.DrawRotated(screen, 80, 60, w % 300, h % 300, p, 0.5, 0.5, p * 37);
      item.DrawRotatedBlended(screen, 150, 110, w % 300, h % 300, p, 0.2, 0.8, p * 91, 64);
    }
  }
  std::vector<uint8_t> again;
  list.SaveToStream(again);
  return 0;
}
