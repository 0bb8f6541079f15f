// Picture archives (.dxg): named picture items cut into patterns, found by name, drawn on surfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NameIndex.h"
#include "engine/Surface.h"
#include "engine/Types.h"

class TPictureCollection;

// A decoded picture as loaded from an archive: its class name and its pixels (0x00RRGGBB,
// top-down). Palette pictures keep their palette for BuildColorTable.
struct TPicture {
  std::string ClassName;            // "TDIB", "TBitmap", "TJPEGImage"; empty = no picture
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  int BitCount = 0;                 // bits per pixel of the stored picture (8 for JPEG grey, 24 ...)
  std::vector<TColor> Palette;      // palette entries, if the stored picture has one
  std::vector<uint8_t> RawData;     // the stored "Data" bytes after the class name (for re-saving)
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// One pattern: a rectangle on one of the item's surfaces.
struct TPattern {
  int SurfaceIndex = 0;
  TRect Rect;
};

// A named picture cut into equal patterns. Fields keep the archive's property names.
class TPictureCollectionItem {
 public:
  explicit TPictureCollectionItem(TPictureCollection* owner) : FOwner(owner) {}

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);  // re-links the item in the collection's name index
  int32_t PatternWidth = 0, PatternHeight = 0, SkipWidth = 0, SkipHeight = 0;
  bool SystemMemory = false;
  bool Transparent = true;
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor c);  // re-applies the key to every surface
  TPicture Picture;

  // PatternWidth when above 0, else the picture's width; Height likewise.
  int32_t Width() const;
  int32_t Height() const;
  // Patterns built by Restore; before that, the number Restore would build from the stored sizes
  // (whole cells per row and column, the last gap allowed to be missing).
  int32_t PatternCount() const;
  const std::vector<TPattern>& Patterns() const { return FPatterns; }
  const std::vector<std::unique_ptr<TDirectDrawSurface>>& Surfaces() const { return FSurfaces; }
  bool Initialized() const { return FInitialized; }
  int Index() const;

  void Restore();
  void Finalize();
  void SetInitialized(bool v) { FInitialized = v; }

  // Drawing; each does nothing when uninitialized or when the pattern index is out of range.
  void DrawAt(TDirectDrawSurface& dest, int x, int y, int patternIndex);
  void DrawStretched(TDirectDrawSurface& dest, const TRect& destRect, int patternIndex);
  void DrawBlended(TDirectDrawSurface& dest, const TRect& destRect, int patternIndex, int alpha);
  void DrawRotated(TDirectDrawSurface& dest, int x, int y, int width, int height, int patternIndex,
                   double centerX, double centerY, int angle);
  void DrawRotatedBlended(TDirectDrawSurface& dest, int x, int y, int width, int height,
                          int patternIndex, double centerX, double centerY, int angle, int alpha);

 private:
  friend class TPictureCollection;
  TPictureCollection* FOwner;
  std::string FName;
  TColor FTransparentColor = 0;
  bool FInitialized = false;
  std::vector<TPattern> FPatterns;
  std::vector<std::unique_ptr<TDirectDrawSurface>> FSurfaces;
};

// The picture list of an image-list component.
class TPictureCollection {
 public:
  TPictureCollection();
  ~TPictureCollection();

  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(const std::vector<uint8_t>& bytes);
  void SaveToStream(std::vector<uint8_t>& out) const;  // the archive writer used by dxg pack

  int Count() const { return static_cast<int>(FItems.size()); }
  TPictureCollectionItem& Items(int i);
  TPictureCollectionItem& Add();
  void Clear();

  // Case-insensitive; the most recently named of equal names wins. Raises EPictureCollectionError.
  TPictureCollectionItem& Find(const std::string& name);
  int IndexOf(const std::string& name) const;  // -1 when absent (no exception)

  // Binds the items to a display with an initialized surface; here initialization only needs a flag.
  void Initialize(bool displayInitialized);
  void Finalize();
  void Restore();
  bool Initialized() const { return FInitialized; }

  TColor ColorTable[256] = {};   // 0x00BBGGRR entries (stored as blue, green, red, 0)
  bool HasStoredColorTable = false;
  void BuildColorTable();

 private:
  friend class TPictureCollectionItem;
  std::vector<std::unique_ptr<TPictureCollectionItem>> FItems;
  TNameIndex<TPictureCollectionItem> FIndex;
  bool FInitialized = false;
};
