// Picture collections: archive loading and saving, lookup by name, pattern geometry, the surfaces
// patterns are drawn from, and the palette table.
#include "engine/Pictures.h"

#include <algorithm>

#include "engine/Archive.h"
#include "engine/Blit.h"
#include "engine/Errors.h"
#include "engine/PictureData.h"

namespace {

// A crafted archive may ask for 1 x 1 patterns with negative gaps; past this many an item gets no
// patterns rather than hundreds of megabytes of rectangles.
const int64_t KMaxPatterns = 1 << 20;
// Blocks are cut to reach about this many pixels per side (display-memory size limits).
const int64_t KBlockTarget = 512;

[[noreturn]] void BadStream() { throw EStreamError("Invalid stream format"); }

// The pattern grid of an item: cells of XAdd x YAdd pixels, Columns x Rows of them.
struct TGrid {
  bool Whole = false;  // one pattern covering the whole picture
  int64_t XAdd = 0, YAdd = 0, Columns = 0, Rows = 0;
  int64_t Count() const { return Whole ? 1 : Columns * Rows; }
};

// A picture of 100 x 40 with pattern 30 x 20, SkipWidth 5 and SkipHeight 0 gives XAdd 35 and YAdd
// 20, then Columns (100+5)/35 = 3 and Rows 40/20 = 2, so 6 patterns; adding the skip to the
// picture size lets the last cell go without its gap. Pattern sizes that equal the picture's (0
// counts as the picture's own) give one whole pattern.
TGrid GridOf(const TPictureCollectionItem& item) {
  TGrid g;
  const TPicture& pic = item.Picture;
  if (pic.Empty()) return g;
  int64_t w = item.Width(), h = item.Height();
  if (w == pic.Width && h == pic.Height) {
    g.Whole = true;
    return g;
  }
  g.XAdd = w + item.SkipWidth;
  g.YAdd = h + item.SkipHeight;
  // Negative skips that reach the pattern size would make a zero or negative step, which cannot be
  // divided by; such an item gets no patterns.
  if (g.XAdd <= 0 || g.YAdd <= 0) return TGrid{};
  g.Columns = std::max<int64_t>(0, (pic.Width + int64_t(item.SkipWidth)) / g.XAdd);
  g.Rows = std::max<int64_t>(0, (pic.Height + int64_t(item.SkipHeight)) / g.YAdd);
  if (g.Columns * g.Rows > KMaxPatterns) return TGrid{};
  return g;
}

// The display-memory blocks of a grid: whole cells reaching about 512 pixels, never wider than the
// cell grid. None when the picture would need more blocks than an item may own.
struct TBlocks {
  int64_t Width = 0, Height = 0, Across = 0, Down = 0;
  int64_t Count() const { return Across * Down; }
};

TBlocks BlocksOf(const TGrid& g, int64_t pw, int64_t ph) {
  // The block width is the smallest multiple of XAdd that reaches 512, capped at the whole grid
  // width: XAdd 35 gives (35+511)/35 = 15 cells, so 525, but with only 3 columns the width becomes
  // 105.
  int64_t bw = std::min(g.XAdd * ((g.XAdd + KBlockTarget - 1) / g.XAdd), g.XAdd * g.Columns);
  int64_t bh = std::min(g.YAdd * ((g.YAdd + KBlockTarget - 1) / g.YAdd), g.YAdd * g.Rows);
  if (bw <= 0 || bh <= 0) return TBlocks{};
  // Rounded up, so the last block in a row or column may stick out past the picture; Restore cuts
  // it down to the picture's edge.
  TBlocks b{bw, bh, (pw + bw - 1) / bw, (ph + bh - 1) / bh};
  return b.Count() > KMaxPatterns ? TBlocks{} : b;
}

// Surfaces and patterns Restore builds for an item, known as soon as it is loaded.
int64_t PiecesOf(const TPictureCollectionItem& item) {
  // The counts follow Restore's cases: a whole picture needs one surface and one pattern, system
  // memory needs one full surface plus a pattern per cell, and anything else needs its blocks plus
  // a pattern per cell. It is 0 when no patterns would be built.
  TGrid g = GridOf(item);
  if (g.Whole) return 2;
  if (g.Count() == 0) return 0;
  if (item.SystemMemory) return 1 + g.Count();
  int64_t blocks = BlocksOf(g, item.Picture.Width, item.Picture.Height).Count();
  return blocks ? blocks + g.Count() : 0;
}

// Copies the rectangle row by row from the top-down pixels, so the rectangle has to lie inside the
// picture; the item's memory flag and transparent colour are set on the new surface.
std::unique_ptr<TDirectDrawSurface> CutSurface(const TPicture& pic, const TRect& r,
                                               const TPictureCollectionItem& item) {
  auto s = std::make_unique<TDirectDrawSurface>(r.Width(), r.Height());
  for (int y = 0; y < r.Height(); ++y) {
    const uint32_t* src = pic.Pixels.data() + static_cast<size_t>(r.Top + y) * pic.Width + r.Left;
    std::copy(src, src + r.Width(), s->Row(y));
  }
  s->SystemMemory = item.SystemMemory;
  s->SetTransparentColor(item.TransparentColor());
  return s;
}

// Properties are applied in stored order, so a repeated one overwrites the earlier value. The name
// is handed back instead of being set, because linking into the index waits until every item has
// loaded.
void LoadItem(TPictureCollectionItem& item, const TArchiveItem& stored, std::string& name,
              TArchiveBudget& budget) {
  for (const auto& p : stored.Properties) {
    const TArchiveValue& v = p.Value;
    if (p.Name == "Name")
      name = ArchiveText(v);
    else if (p.Name == "PatternHeight")
      item.PatternHeight = ArchiveInt(v);
    else if (p.Name == "PatternWidth")
      item.PatternWidth = ArchiveInt(v);
    else if (p.Name == "SkipHeight")
      item.SkipHeight = ArchiveInt(v);
    else if (p.Name == "SkipWidth")
      item.SkipWidth = ArchiveInt(v);
    else if (p.Name == "SystemMemory")
      item.SystemMemory = ArchiveBool(v);
    else if (p.Name == "Transparent")
      item.Transparent = ArchiveBool(v);
    else if (p.Name == "TransparentColor")
      item.SetTransparentColor(ArchiveColor(v));
    else if (p.Name == "Picture.Data")
      item.Picture = DecodePictureData(ArchiveBinary(v), &budget);
    // Properties of other versions of the format are skipped.
  }
  // Charges the item's surface and pattern count to the archive's budget at load time, before any
  // surface exists.
  budget.TakePieces(PiecesOf(item));
}

// A colour with a known identifier is saved by that name; any other colour is saved as its integer
// value.
TArchiveValue ColorValue(TColor c) {
  std::string ident = ColorToIdent(c);
  return ident.empty() ? TArchiveValue::Integer(static_cast<int32_t>(c))
                       : TArchiveValue::Identifier(ident);
}

}  // namespace

// --- TPictureCollectionItem ----------------------------------------------------------------------

void TPictureCollectionItem::SetName(const std::string& name) {
  FName = name;
  // An item with no owner only stores the name.
  if (FOwner) FOwner->FIndex.Link(this, name);
}

void TPictureCollectionItem::SetTransparentColor(TColor c) {
  FTransparentColor = c;
  // Surfaces that already exist take the new key at once, so no Restore is needed.
  for (auto& s : FSurfaces) s->SetTransparentColor(c);
}

int32_t TPictureCollectionItem::Width() const {
  return PatternWidth > 0 ? PatternWidth : Picture.Width;
}
int32_t TPictureCollectionItem::Height() const {
  return PatternHeight > 0 ? PatternHeight : Picture.Height;
}

int32_t TPictureCollectionItem::PatternCount() const {
  // Once surfaces exist this is the number of patterns actually built, which is 0 when Restore
  // built surfaces but found no cells.
  if (!FSurfaces.empty()) return static_cast<int32_t>(FPatterns.size());
  return static_cast<int32_t>(GridOf(*this).Count());
}

int TPictureCollectionItem::Index() const {
  // Found by a linear search of the owner's list; -1 for an item that is not in it.
  if (!FOwner) return -1;
  for (size_t i = 0; i < FOwner->FItems.size(); ++i)
    if (FOwner->FItems[i].get() == this) return static_cast<int>(i);
  return -1;
}

void TPictureCollectionItem::Finalize() {
  FPatterns.clear();
  FSurfaces.clear();
  FInitialized = false;
}

void TPictureCollectionItem::Restore() {
  if (Picture.Empty()) return;
  // An item added after the collection was initialized picks up the flag here, so Restore can
  // build its surfaces.
  if (!FInitialized && FOwner && FOwner->FInitialized) FInitialized = true;
  if (!FInitialized) return;
  // Anything built earlier is thrown away, so calling Restore again rebuilds every surface and
  // pattern.
  FPatterns.clear();
  FSurfaces.clear();

  const int pw = Picture.Width, ph = Picture.Height;
  TGrid g = GridOf(*this);
  if (g.Whole) {
    FSurfaces.push_back(CutSurface(Picture, TRect{0, 0, pw, ph}, *this));
    FPatterns.push_back(TPattern{0, TRect{0, 0, pw, ph}});
    return;
  }
  if (g.Count() == 0) return;
  const int32_t w = Width(), h = Height();

  if (SystemMemory) {
    FSurfaces.push_back(CutSurface(Picture, TRect{0, 0, pw, ph}, *this));
    for (int64_t n = 0; n < g.Count(); ++n) {
      // Patterns are numbered row by row; with 3 columns, n = 4 is column 1, row 1.
      int64_t col = n % g.Columns, row = n / g.Columns;
      FPatterns.push_back(TPattern{0, Bounds(int32_t(g.XAdd * col), int32_t(g.YAdd * row), w, h)});
    }
    return;
  }

  TBlocks b = BlocksOf(g, pw, ph);
  if (b.Count() == 0) return;
  const int64_t bw = b.Width, bh = b.Height, blocksX = b.Across, blocksY = b.Down;
  for (int64_t by = 0; by < blocksY; ++by)
    for (int64_t bx = 0; bx < blocksX; ++bx) {
      // Edge blocks are cut to the picture: with pw 600 and bw 525 the second block is 75 wide.
      int64_t bwPart = std::min(bw, pw - bw * bx), bhPart = std::min(bh, ph - bh * by);
      FSurfaces.push_back(CutSurface(
          Picture, Bounds(int32_t(bw * bx), int32_t(bh * by), int32_t(bwPart), int32_t(bhPart)),
          *this));
    }
  for (int64_t n = 0; n < g.Count(); ++n) {
    int64_t col = n % g.Columns, row = n / g.Columns;
    int64_t x = g.XAdd * col, y = g.YAdd * row;
    // The block is found from the cell's origin, and the rectangle is placed relative to that
    // block. With XAdd 35 and bw 525, the cell at x = 525 lands in block column 1 at local x 0.
    int64_t block = (y / bh) * blocksX + x / bw;
    FPatterns.push_back(TPattern{int(block), Bounds(int32_t(x % bw), int32_t(y % bh), w, h)});
  }
}

void TPictureCollectionItem::DrawAt(TDirectDrawSurface& dest, int x, int y, int patternIndex) {
  if (!FInitialized || patternIndex < 0 || patternIndex >= static_cast<int>(FPatterns.size()))
    return;
  const TPattern& p = FPatterns[patternIndex];
  const TDirectDrawSurface& src = *FSurfaces[p.SurfaceIndex];
  // The colour key comes from the source surface, where SetTransparentColor keeps it up to date.
  BltAt(dest, x, y, src, p.Rect, Transparent, src.ColorKey);
}

void TPictureCollectionItem::DrawStretched(TDirectDrawSurface& dest, const TRect& destRect,
                                           int patternIndex) {
  if (!FInitialized || patternIndex < 0 || patternIndex >= static_cast<int>(FPatterns.size()))
    return;
  const TPattern& p = FPatterns[patternIndex];
  const TDirectDrawSurface& src = *FSurfaces[p.SurfaceIndex];
  BltStretched(dest, destRect, src, p.Rect, Transparent, src.ColorKey);
}

void TPictureCollectionItem::DrawBlended(TDirectDrawSurface& dest, const TRect& destRect,
                                         int patternIndex, int alpha) {
  if (!FInitialized || patternIndex < 0 || patternIndex >= static_cast<int>(FPatterns.size()))
    return;
  const TPattern& p = FPatterns[patternIndex];
  const TDirectDrawSurface& src = *FSurfaces[p.SurfaceIndex];
  BltBlended(dest, destRect, src, p.Rect, alpha, Transparent, src.ColorKey);
}

void TPictureCollectionItem::DrawRotated(TDirectDrawSurface& dest, int x, int y, int width,
                                         int height, int patternIndex, double centerX,
                                         double centerY, int angle) {
  DrawRotatedBlended(dest, x, y, width, height, patternIndex, centerX, centerY, angle, 255);
}

void TPictureCollectionItem::DrawRotatedBlended(TDirectDrawSurface& dest, int x, int y, int width,
                                                int height, int patternIndex, double centerX,
                                                double centerY, int angle, int alpha) {
  if (!FInitialized || patternIndex < 0 || patternIndex >= static_cast<int>(FPatterns.size()))
    return;
  const TPattern& p = FPatterns[patternIndex];
  const TDirectDrawSurface& src = *FSurfaces[p.SurfaceIndex];
  BltRotated(dest, x, y, width, height, src, p.Rect, centerX, centerY, angle, alpha, Transparent,
             src.ColorKey);
}

// --- TPictureCollection --------------------------------------------------------------------------

TPictureCollection::TPictureCollection() = default;
TPictureCollection::~TPictureCollection() = default;

void TPictureCollection::LoadFromFile(const std::string& fileName) {
  LoadFromStream(ReadFileBytes(fileName));
}

void TPictureCollection::LoadFromStream(const std::vector<uint8_t>& bytes) {
  // The old items go before the new archive is read, so a failed load also loses them.
  Clear();
  TArchiveBudget budget;
  TArchiveObject root = ReadArchive(bytes, budget);
  // Everything is decoded before the collection changes, so a bad archive leaves it empty.
  std::vector<std::unique_ptr<TPictureCollectionItem>> items;
  std::vector<std::string> names;
  bool hasTable = false;
  // The table is built here and copied in only if the whole archive reads. When the archive holds
  // none, ColorTable and HasStoredColorTable keep their earlier values.
  TColor table[256] = {};
  for (const auto& prop : root.Properties) {
    if (prop.Name == "List") {
      if (prop.Value.Type != TValueType::Collection) BadStream();
      for (const auto& stored : prop.Value.Items) {
        auto item = std::make_unique<TPictureCollectionItem>(this);
        names.emplace_back();
        LoadItem(*item, stored, names.back(), budget);
        items.push_back(std::move(item));
      }
    } else if (prop.Name == "List.ColorTable" || prop.Name == "ColorTable") {
      const auto& b = ArchiveBinary(prop.Value);
      // 256 entries of four bytes each, stored as blue, green, red and an ignored byte.
      if (b.size() != 1024) BadStream();
      for (int i = 0; i < 256; ++i) table[i] = RGB(b[4 * i + 2], b[4 * i + 1], b[4 * i]);
      hasTable = true;
    }
  }
  if (hasTable) {
    std::copy(table, table + 256, ColorTable);
    HasStoredColorTable = true;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    FItems.push_back(std::move(items[i]));
    // Names are linked only after each item is in FItems. Of several items with the same name, the
    // one linked last is the one Find returns.
    FItems.back()->SetName(names[i]);
  }
  // A collection that was already initialized re-initializes its new items and builds their
  // surfaces straight away.
  if (FInitialized) {
    Initialize(true);
    Restore();
  }
}

// Properties are written in a fixed order. "Picture.Data" is left out for a picture with no class,
// which loads back as an item without a picture.
void TPictureCollection::SaveToStream(std::vector<uint8_t>& out) const {
  TArchiveObject root;
  root.ResourceName = "TDXIMAGELIST";
  root.ClassName = "TDXImageList";
  if (HasStoredColorTable) {
    std::vector<uint8_t> b(1024);
    for (int i = 0; i < 256; ++i) {
      // The reverse of loading: blue goes from bits 16 to 23 into the first byte, then green, then
      // red.
      b[4 * i] = (ColorTable[i] >> 16) & 0xFF;
      b[4 * i + 1] = (ColorTable[i] >> 8) & 0xFF;
      b[4 * i + 2] = ColorTable[i] & 0xFF;
    }
    root.Properties.push_back({"List.ColorTable", TArchiveValue::BinaryData(std::move(b))});
  }
  TArchiveValue list;
  list.Type = TValueType::Collection;
  for (const auto& it : FItems) {
    TArchiveItem stored;
    auto& p = stored.Properties;
    p.push_back({"Name", TArchiveValue::Text(it->Name())});
    p.push_back({"PatternHeight", TArchiveValue::Integer(it->PatternHeight)});
    p.push_back({"PatternWidth", TArchiveValue::Integer(it->PatternWidth)});
    if (!it->Picture.ClassName.empty())
      p.push_back({"Picture.Data", TArchiveValue::BinaryData(EncodePictureData(it->Picture))});
    p.push_back({"SkipHeight", TArchiveValue::Integer(it->SkipHeight)});
    p.push_back({"SkipWidth", TArchiveValue::Integer(it->SkipWidth)});
    p.push_back({"SystemMemory", TArchiveValue::Boolean(it->SystemMemory)});
    p.push_back({"Transparent", TArchiveValue::Boolean(it->Transparent)});
    p.push_back({"TransparentColor", ColorValue(it->TransparentColor())});
    list.Items.push_back(std::move(stored));
  }
  root.Properties.push_back({"List", std::move(list)});
  out = WriteArchive(root);
}

TPictureCollectionItem& TPictureCollection::Items(int i) {
  if (i < 0 || i >= Count())
    throw EPictureCollectionError(Format("List index out of bounds (%d)", i));
  return *FItems[i];
}

TPictureCollectionItem& TPictureCollection::Add() {
  // The new item has no name and stays out of the name index until SetName is called.
  FItems.push_back(std::make_unique<TPictureCollectionItem>(this));
  return *FItems.back();
}

void TPictureCollection::Clear() {
  // The index is emptied first, since it holds raw pointers to the items about to be freed.
  FIndex.Clear();
  FItems.clear();
}

TPictureCollectionItem& TPictureCollection::Find(const std::string& name) {
  TPictureCollectionItem* it = FIndex.Find(
      name, [](const TPictureCollectionItem& i) -> const std::string& { return i.Name(); });
  if (!it) throw EPictureCollectionError(Format("Image '%s' not found", name.c_str()));
  return *it;
}

int TPictureCollection::IndexOf(const std::string& name) const {
  TPictureCollectionItem* it = FIndex.Find(
      name, [](const TPictureCollectionItem& i) -> const std::string& { return i.Name(); });
  return it ? it->Index() : -1;
}

// Every item is finalized first. When the display is not initialized, it throws and leaves the
// collection uninitialized with no surfaces. It builds no surfaces itself; Restore does that.
void TPictureCollection::Initialize(bool displayInitialized) {
  for (auto& it : FItems) it->Finalize();
  FInitialized = false;
  if (!displayInitialized)
    throw EPictureCollectionError(Format("%s cannot be initialized", "TPictureCollection"));
  FInitialized = true;
  for (auto& it : FItems) it->FInitialized = true;
}

void TPictureCollection::Finalize() {
  for (auto& it : FItems) it->Finalize();
  FInitialized = false;
}

void TPictureCollection::Restore() {
  for (auto& it : FItems) it->Restore();
}

// The 16 fixed colours take slots 0 to 7 and 248 to 255. Palette colours are then offered in item
// order and take the first free slots, with duplicates skipped, until all 256 slots are used.
void TPictureCollection::BuildColorTable() {
  std::fill(ColorTable, ColorTable + 256, 0);
  bool used[256] = {};
  static const uint8_t fixed[16][3] = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int i = 0; i < 16; ++i) {
    // Entries 8 to 15 go to the top of the table; i = 8 gives slot 248.
    int slot = i < 8 ? i : 240 + i;
    ColorTable[slot] = RGB(fixed[i][0], fixed[i][1], fixed[i][2]);
    used[slot] = true;
  }
  int count = 16;
  auto offer = [&](TColor c) {
    if (count >= 256) return;
    for (int i = 0; i < 256; ++i)
      if (used[i] && ColorTable[i] == c) return;
    for (int i = 0; i < 256; ++i)
      if (!used[i]) {
        ColorTable[i] = c;
        used[i] = true;
        ++count;
        return;
      }
  };
  for (const auto& it : FItems) {
    const TPicture& pic = it->Picture;
    // A DIB of 8 bits or fewer offers all 256 entries, with entries past its palette offered as 0.
    // Other pictures offer only the palette they keep.
    if (pic.ClassName == "TDIB" && pic.BitCount > 0 && pic.BitCount <= 8) {
      for (int i = 0; i < 256; ++i)
        offer(i < static_cast<int>(pic.Palette.size()) ? pic.Palette[i] : 0);
    } else {
      for (TColor c : pic.Palette) offer(c);
    }
    // Stops at once when the table is full, since offer would turn down any further colour.
    if (count >= 256) break;
  }
}
