// Canvas text through SDL2_ttf: anti-aliased lettering composited onto our 32-bit surfaces.
#pragma once

#include <memory>
#include <string>

#include "engine/Platform.h"

// Draws text the way the game's canvas expects: (x, y) is the top-left corner of the text cell,
// no background, clipped to the surface. "Staccato222 BT" is shown with Kaushan Script, sized and
// placed to take the room the game's layout gives that face; "Arial" and every unknown name with
// Liberation Sans, which has Arial's measures. Fonts come from <ProgramDir>Fonts/ first, then from
// the system font folders. Needs no display, so the headless platform uses it too.
class TSdlTextRenderer : public ITextRenderer {
 public:
  explicit TSdlTextRenderer(const std::string& programDir);
  ~TSdlTextRenderer() override;
  TSdlTextRenderer(const TSdlTextRenderer&) = delete;
  TSdlTextRenderer& operator=(const TSdlTextRenderer&) = delete;

  void DrawText(TDirectDrawSurface& surface, int x, int y, const std::string& text,
                const TFont& font, double scale) override;
  TRect InkBounds(const std::string& text, const TFont& font, double scale) override;

  // The font file a canvas font resolves to ("" when none can be found), for diagnostics.
  std::string FontFileFor(const TFont& font);
  // Pixel size of the em for a point size at 96 dots per inch.
  static int PixelSize(int points);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
