// The picture families of the game and the registry that writes them out as PNG files and manifests.
#pragma once

#include <string>
#include <vector>

#include "Art.h"
#include "ArtData.h"

// One archive item as the dxg manifest describes it.
struct TArtItem {
  std::string Archive;  // "MData" or "GData"
  std::string Name;
  std::string File;
  std::string Class;    // "TDIB", "TBitmap" or "TJPEGImage"
  int PatternWidth = 0, PatternHeight = 0;
  bool Transparent = true;
  TPixels Pixels;
  int PatternCount() const { return PatternWidth > 0 ? Pixels.Width / PatternWidth : 1; }
  int CellWidth() const { return PatternWidth > 0 ? PatternWidth : Pixels.Width; }
  int CellHeight() const { return PatternHeight > 0 ? PatternHeight : Pixels.Height; }
};

class TArtOutput {
 public:
  explicit TArtOutput(std::string dir) : FDir(std::move(dir)) {}
  // Keyed pictures get the magenta key; opaque ones are stored without one.
  void Add(const std::string& archive, const std::string& name, TPixels px, const std::string& cls,
           int patternW, int patternH, bool transparent);
  const TArtItem& Get(const std::string& name) const;
  const std::vector<TArtItem>& Items() const { return FItems; }
  // Writes the PNG (and JPEG) files and one manifest per archive: <dir>/<archive>.manifest.
  void WriteAll() const;

 private:
  std::string FDir;
  std::vector<TArtItem> FItems;
};

void MakeFish(const TArtData& data, TArtOutput& out);
void MakeObjects(const TArtData& data, TArtOutput& out);
void MakeScenery(const TArtData& data, TArtOutput& out);
void MakeScreens(const TArtData& data, TArtOutput& out);
void MakeReview(const TArtData& data, const TArtOutput& out, const std::string& dir);
// The desktop icons into dir: <size>x<size>/gulpwater.png for every hicolor size, gulpwater.ico.
void MakeIcons(const TArtData& data, const std::string& dir);

// Pattern n of a generated picture at (x, y), shrunk by an integer divisor with nearest sampling the
// way the game's stretched drawing does it; colour-keyed pixels stay unpainted.
void BlitPattern(cairo_t* cr, const TArtItem& it, int pattern, double x, double y, int divisor);

// Shared by the families: the fish picture of a size class, one pattern, drawn into a cell at the
// origin (frame 0..3 swimming, 4 mouth open). Used again by the help pages.
void DrawFishCell(cairo_t* cr, const TArtSection& fish, int frame);
