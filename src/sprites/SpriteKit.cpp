// Small helpers every game sprite uses.
#include "sprites/SpriteKit.h"

#include "shell/TForm1.h"

TPictureCollectionItem& GameImage(const std::string& name) { return Form1->GameImgs.Find(name); }

TPictureCollectionItem& MenuImage(const std::string& name) {
  return Form1->DXImageList1.Find(name);
}

std::string FishPictureName(bool facingRight, int sizeClass) {
  std::string name = facingRight ? "R" : "L";
  name += std::to_string(sizeClass);
  name += "Fish";
  return name;
}

// Callers return early on nullptr, so sprites outside an engine draw nothing.
TDirectDrawSurface* TargetSurface(const TSprite& sprite) {
  return sprite.Engine ? sprite.Engine->Surface() : nullptr;
}

TRect ShrunkRect(double x, double y, const TPictureCollectionItem& image, int32_t divisor) {
  const int32_t left = static_cast<int32_t>(RoundInt(x));
  const int32_t top = static_cast<int32_t>(RoundInt(y));
  // Positions round to whole pixels, and the size uses integer division: a width of 101 at divisor
  // 2 gives 50.
  return TRect{left, top, left + image.Width() / divisor, top + image.Height() / divisor};
}

bool PlayShown() {
  const std::string& screen = Form1->Run.CurrentScreen;
  return screen == "Game" || screen == "ExitGame?";
}

// Timer2 being on counts as not running, even on "Game".
bool PlayRunning() { return !Form1->Timer2.Enabled() && Form1->Run.CurrentScreen == "Game"; }

void AddPoints(int32_t points) {
  TPlayState& play = Form1->Play;
  // A negative value, converted to unsigned, subtracts modulo 2^32 inside the unmasked score.
  play.MaskedScore = ((play.MaskedScore ^ kScoreMask) + static_cast<uint32_t>(points)) ^ kScoreMask;
}
