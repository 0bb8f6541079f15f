// Picture collections: archives in and out, lookup by name, pattern geometry, surfaces and keys.
#include "engine/Pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Archive.h"
#include "engine/Dib.h"
#include "TestData.h"
#include "engine/Errors.h"
#include "engine/ImageFile.h"
#include "engine/PictureData.h"

namespace {

using Bytes = std::vector<uint8_t>;


// A picture whose every pixel tells its own position: 0x00XXXYYY style (x in the high bits).
std::vector<uint32_t> Numbered(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = (uint32_t(x) << 12) | uint32_t(y);
  return px;
}

TPictureCollectionItem& AddItem(TPictureCollection& c, const std::string& name, int w, int h,
                                const std::string& cls = "TDIB") {
  TPictureCollectionItem& it = c.Add();
  it.SetName(name);
  it.Picture = MakePicture(cls, w, h, Numbered(w, h));
  return it;
}

Bytes Save(const TPictureCollection& c) {
  Bytes b;
  c.SaveToStream(b);
  return b;
}

// --- lookup --------------------------------------------------------------------------------------

TEST(PictureFind, CaseInsensitiveAndTheMostRecentlyNamedWins) {
  TPictureCollection c;
  AddItem(c, "Fish", 4, 4);
  AddItem(c, "FISH", 4, 4);
  AddItem(c, "Other", 4, 4);
  EXPECT_EQ(c.Find("fish").Index(), 1);
  EXPECT_EQ(c.Find("Fish").Index(), 1);
  c.Items(0).SetName("fIsH");  // renaming moves it to the head of its bucket
  EXPECT_EQ(c.Find("FISH").Index(), 0);
  EXPECT_EQ(c.IndexOf("other"), 2);
  EXPECT_EQ(c.IndexOf("nope"), -1);
  EXPECT_EQ(ErrorOf<EPictureCollectionError>([&] { c.Find("R1Fish"); }),
            "Image 'R1Fish' not found");

  // Loading keeps the rule: the later of two equal names is found.
  TPictureCollection d;
  d.LoadFromStream(Save(c));
  EXPECT_EQ(d.Find("fish").Index(), 1);
  // Different names in one bucket: same length and the same first plus second-to-last letters.
  TPictureCollection e;
  AddItem(e, "abx", 1, 1);
  AddItem(e, "bax", 1, 1);
  ASSERT_EQ(TNameIndex<TPictureCollectionItem>::Bucket("abx"),
            TNameIndex<TPictureCollectionItem>::Bucket("bax"));
  EXPECT_EQ(e.Find("ABX").Index(), 0);
  EXPECT_EQ(e.Find("BAX").Index(), 1);
  e.Clear();
  EXPECT_THROW(e.Find("abx"), EPictureCollectionError);
  // Western accented capitals fold like Latin ones (names are single-byte Windows-1252 text).
  AddItem(e, "\xC9toile", 1, 1);  // "Etoile" with an acute E
  EXPECT_EQ(e.IndexOf("\xE9TOILE"), 0);
}

// --- archives ------------------------------------------------------------------------------------

TEST(PictureArchive, SavedCollectionsLoadBackWithEveryPropertyAndPixel) {
  TPictureCollection c;
  TPictureCollectionItem& a = AddItem(c, "Dib", 30, 20);
  a.PatternWidth = 10;
  a.PatternHeight = 5;
  a.SkipWidth = 1;
  a.SkipHeight = -2;
  a.SystemMemory = true;
  a.Transparent = false;
  a.SetTransparentColor(0x00FF00FF);
  TPictureCollectionItem& b = AddItem(c, "Bmp", 7, 3, "TBitmap");
  b.SetTransparentColor(0x00123456);
  AddItem(c, "Jpg", 16, 16, "TJPEGImage");
  c.Add();  // no name, no picture
  c.BuildColorTable();
  c.HasStoredColorTable = true;

  Bytes bytes = Save(c);
  TPictureCollection d;
  d.LoadFromStream(bytes);
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(Save(d), bytes);
  for (int i = 0; i < 4; ++i) {
    TPictureCollectionItem &x = c.Items(i), &y = d.Items(i);
    EXPECT_EQ(y.Name(), x.Name());
    EXPECT_EQ(y.PatternWidth, x.PatternWidth);
    EXPECT_EQ(y.PatternHeight, x.PatternHeight);
    EXPECT_EQ(y.SkipWidth, x.SkipWidth);
    EXPECT_EQ(y.SkipHeight, x.SkipHeight);
    EXPECT_EQ(y.SystemMemory, x.SystemMemory);
    EXPECT_EQ(y.Transparent, x.Transparent);
    EXPECT_EQ(y.TransparentColor(), x.TransparentColor());
    EXPECT_EQ(y.Picture.ClassName, x.Picture.ClassName);
    EXPECT_EQ(y.Picture.Pixels, x.Picture.Pixels) << i;
  }
  EXPECT_TRUE(d.HasStoredColorTable);
  EXPECT_TRUE(std::equal(c.ColorTable, c.ColorTable + 256, d.ColorTable));
  // Colours with a name are stored as identifiers, others as numbers.
  TArchiveObject root = ReadArchive(bytes);
  const auto& items = root.Find("List")->Value.Items;
  EXPECT_EQ(items[0].Find("TransparentColor")->Value.Str, "clFuchsia");
  EXPECT_EQ(items[1].Find("TransparentColor")->Value.Int, 0x00123456);
}

TEST(PictureArchive, RealBitmapsAndJpegsStoredUnchangedDecodeAsTheirFiles) {
  TPictureCollection c;
  for (const char* name :
       {"pygame_icon.bmp", "rose-rle8.bmp", "rose-core8.bmp", "pilrcic.bmp", "rose-24.bmp"}) {
    Bytes file = ReadFileBytes(Data(name));
    TPictureCollectionItem& dib = c.Add();
    dib.SetName(std::string("dib-") + name);
    dib.Picture.ClassName = "TDIB";
    dib.Picture.RawData.assign(file.begin() + 14, file.end());
    TPictureCollectionItem& bmp = c.Add();
    bmp.SetName(std::string("bmp-") + name);
    bmp.Picture.ClassName = "TBitmap";
    bmp.Picture.RawData = {uint8_t(file.size()), uint8_t(file.size() >> 8),
                           uint8_t(file.size() >> 16), 0};
    bmp.Picture.RawData.insert(bmp.Picture.RawData.end(), file.begin(), file.end());
  }
  for (const char* name : {"rose.jpg", "objects-grey.jpg"}) {
    TPictureCollectionItem& j = c.Add();
    j.SetName(name);
    j.Picture = MakeJpegPicture(ReadFileBytes(Data(name)));
  }
  TPictureCollection d;
  d.LoadFromStream(Save(c));
  for (int i = 0; i < d.Count(); ++i) {
    std::string name = d.Items(i).Name();
    std::string file = name.substr(name.find('-') == 3 ? 4 : 0);
    TPicture ref = ReadImageFile(Data(file));
    EXPECT_EQ(d.Items(i).Picture.Width, ref.Width) << name;
    EXPECT_EQ(d.Items(i).Picture.Pixels, ref.Pixels) << name;
  }
  EXPECT_EQ(d.Find("dib-rose-rle8.bmp").Picture.BitCount, 8);
  EXPECT_EQ(d.Find("objects-grey.jpg").Picture.BitCount, 8);
}

TEST(PictureArchive, UnknownClassesLeaveTheItemWithoutAPicture) {
  TArchiveObject root;
  root.ResourceName = "X";
  root.ClassName = "TDXImageList";
  TArchiveValue list;
  list.Type = TValueType::Collection;
  TArchiveItem item;
  Bytes data = {5, 'T', 'I', 'c', 'o', 'n', 1, 2, 3};
  item.Properties = {{"Name", TArchiveValue::Text("Ico")},
                     {"Picture.Data", TArchiveValue::BinaryData(data)},
                     {"PatternWidth", TArchiveValue::Integer(8)},
                     {"SomethingNew", TArchiveValue::Integer(1)}};
  list.Items = {item};
  root.Properties = {{"List", list}};
  TPictureCollection c;
  c.LoadFromStream(WriteArchive(root));
  ASSERT_EQ(c.Count(), 1);
  EXPECT_TRUE(c.Items(0).Picture.Empty());
  EXPECT_TRUE(c.Items(0).Picture.ClassName.empty());
  EXPECT_EQ(c.Items(0).PatternWidth, 8);
  EXPECT_EQ(c.Items(0).PatternCount(), 0);
  c.Initialize(true);
  c.Restore();
  EXPECT_TRUE(c.Items(0).Patterns().empty());
}

TEST(PictureArchive, BadArchivesRaiseTheirErrorsAndLeaveTheCollectionEmpty) {
  TPictureCollection good;
  AddItem(good, "A", 4, 4);
  AddItem(good, "B", 4, 4, "TBitmap");
  Bytes bytes = Save(good);

  auto withData = [&](int item, Bytes data) {
    TArchiveObject root = ReadArchive(bytes);
    for (auto& p : root.Properties)
      if (p.Name == "List")
        for (auto& q : p.Value.Items[item].Properties)
          if (q.Name == "Picture.Data") q.Value.Bytes = data;
    return WriteArchive(root);
  };
  Bytes dibHeader = {4, 'T', 'D', 'I', 'B', 41, 0, 0, 0};
  Bytes notBm = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p', 4, 0, 0, 0, 'P', 'K', 0, 0};
  Bytes hugeDib = {4, 'T', 'D', 'I', 'B'};
  Bytes h = {40, 0, 0, 0, 0xA0, 0x86, 1, 0, 0xA0, 0x86, 1, 0, 1, 0, 24, 0};  // 100000 x 100000
  hugeDib.insert(hugeDib.end(), h.begin(), h.end());
  hugeDib.resize(hugeDib.size() + 24, 0);

  struct Case {
    const char* What;
    Bytes Archive;
    std::string Message;
  };
  Case cases[] = {
      {"not an archive", Bytes{'B', 'M', 0, 0}, "Invalid stream format"},
      {"truncated", Bytes(bytes.begin(), bytes.end() - 30), "Invalid stream format"},
      {"bad DIB header", withData(0, dibHeader), "DIB is invalid"},
      {"100000 x 100000 DIB", withData(0, hugeDib), "DIB is invalid"},
      {"bitmap without BM", withData(1, notBm), "Bitmap image is not valid"},
  };
  for (const auto& c : cases) {
    TPictureCollection col;
    AddItem(col, "Old", 2, 2);
    EXPECT_EQ(ErrorOf<Exception>([&] { col.LoadFromStream(c.Archive); }), c.Message) << c.What;
    EXPECT_EQ(col.Count(), 0) << c.What;
  }
  TPictureCollection col;
  EXPECT_THROW(col.LoadFromFile(testing::TempDir() + "/missing.dxg"), EFOpenError);
}

// Every truncation and one flipped bit at every position: each must load or raise, never crash.
TEST(PictureArchive, TruncationsAndBitFlipsOfARealArchiveLoadOrRaise) {
  TPictureCollection c;
  TPictureCollectionItem& a = AddItem(c, "Grid", 12, 6);
  a.PatternWidth = 4;
  a.PatternHeight = 3;
  Bytes icon = ReadFileBytes(Data("pygame_icon.bmp"));
  TPictureCollectionItem& b = c.Add();
  b.SetName("Icon");
  b.Picture.ClassName = "TDIB";
  b.Picture.RawData.assign(icon.begin() + 14, icon.end());
  TPictureCollectionItem& j = c.Add();
  j.SetName("J");
  j.Picture = MakePicture("TJPEGImage", 8, 8, Numbered(8, 8));
  Bytes bytes = Save(c);
  int loaded = 0, raised = 0;
  auto attempt = [&](const Bytes& data) {
    TPictureCollection d;
    try {
      d.LoadFromStream(data);
      d.Initialize(true);
      d.Restore();
      ++loaded;
    } catch (const Exception&) {
      ++raised;
    }
  };
  for (size_t n = 0; n < bytes.size(); ++n) attempt(Bytes(bytes.begin(), bytes.begin() + n));
  for (size_t i = 0; i < bytes.size(); ++i) {
    Bytes flipped = bytes;
    flipped[i] ^= uint8_t(1u << (i % 8));
    attempt(flipped);
  }
  EXPECT_GT(raised, int(bytes.size()));
  EXPECT_GT(loaded, 0);
}

// --- patterns ------------------------------------------------------------------------------------

struct TPatternCase {
  int PicW, PicH, PatW, PatH, SkipW, SkipH;
  int Count;
};

TEST(Patterns, CountBeforeAndAfterRestore) {
  const TPatternCase cases[] = {
      {100, 20, 0, 0, 0, 0, 1},                                // the whole picture
      {100, 20, 20, 0, 0, 0, 5},   {100, 20, 18, 0, 2, 0, 5},  // the last gap may be missing
      {99, 20, 18, 0, 2, 0, 5},  // the fifth cell fits though the last gap does not
      {98, 20, 18, 0, 2, 0, 5},    {97, 20, 18, 0, 2, 0, 4},
      {100, 20, 100, 20, 5, 5, 1},  // pattern = picture, whatever the gaps
      {100, 20, 120, 0, 0, 0, 0},   // wider than the picture
      {100, 20, 20, 10, 0, 0, 10}, {100, 20, 20, 0, -20, 0, 0},  // a cell step of 0
      {100, 20, 20, 0, -30, 0, 0},                               // a negative cell step
      {100, 20, 20, 0, -10, 0, 9},                               // overlapping cells
  };
  for (const auto& k : cases) {
    TPictureCollection c;
    TPictureCollectionItem& it = AddItem(c, "P", k.PicW, k.PicH);
    it.PatternWidth = k.PatW;
    it.PatternHeight = k.PatH;
    it.SkipWidth = k.SkipW;
    it.SkipHeight = k.SkipH;
    std::string what =
        testing::PrintToString(std::vector<int>{k.PicW, k.PicH, k.PatW, k.PatH, k.SkipW, k.SkipH});
    EXPECT_EQ(it.PatternCount(), k.Count) << "before Restore " << what;
    for (bool sys : {false, true}) {
      it.SystemMemory = sys;
      c.Initialize(true);
      c.Restore();
      EXPECT_EQ(it.PatternCount(), k.Count) << "after Restore " << what << " system memory " << sys;
      EXPECT_EQ(int(it.Patterns().size()), k.Count);
    }
  }
}

// The pixels a pattern shows, read from its own surface and rectangle (clipped to the surface).
std::vector<uint32_t> PatternPixels(const TPictureCollectionItem& it, int n) {
  const TPattern& p = it.Patterns()[n];
  const TDirectDrawSurface& s = *it.Surfaces()[p.SurfaceIndex];
  std::vector<uint32_t> out;
  for (int y = p.Rect.Top; y < std::min(p.Rect.Bottom, s.Height()); ++y)
    for (int x = p.Rect.Left; x < std::min(p.Rect.Right, s.Width()); ++x)
      out.push_back(s.Row(y)[x]);
  return out;
}

std::vector<uint32_t> PicturePixels(const TPictureCollectionItem& it, const TRect& r) {
  std::vector<uint32_t> out;
  for (int y = r.Top; y < std::min(r.Bottom, it.Picture.Height); ++y)
    for (int x = r.Left; x < std::min(r.Right, it.Picture.Width); ++x)
      out.push_back(it.Picture.Pixels[size_t(y) * it.Picture.Width + x]);
  return out;
}

TEST(Patterns, NumberingRowByRowAndBlocksOfWholeCellsNearFiveHundredTwelvePixels) {
  TPictureCollection c;
  c.Initialize(true);
  // 1300 x 250, cells 90 x 60 with gaps 10 x 5: XAdd 100, YAdd 65, 13 columns, 3 rows (the last
  // row needs no gap below it). Blocks of 600 x 195: 3 per row (600, 600, 100) and 2 rows (195,
  // and the 55 rows below the grid).
  TPictureCollectionItem& it = AddItem(c, "Grid", 1300, 250);
  it.PatternWidth = 90;
  it.PatternHeight = 60;
  it.SkipWidth = 10;
  it.SkipHeight = 5;
  it.SetTransparentColor(0x00112233);
  it.Restore();
  ASSERT_EQ(it.PatternCount(), 39);
  ASSERT_EQ(it.Surfaces().size(), 6u);
  EXPECT_EQ(it.Surfaces()[0]->Width(), 600);
  EXPECT_EQ(it.Surfaces()[0]->Height(), 195);
  EXPECT_EQ(it.Surfaces()[2]->Width(), 100);
  // Pattern 20 is in row 1, column 7: block 1, at (100, 65) on it.
  EXPECT_EQ(it.Patterns()[20].SurfaceIndex, 1);
  EXPECT_EQ(it.Patterns()[20].Rect, Bounds(100, 65, 90, 60));
  EXPECT_EQ(it.Patterns()[12].SurfaceIndex, 2);
  EXPECT_EQ(it.Patterns()[12].Rect, Bounds(0, 0, 90, 60));
  for (int n = 0; n < 39; ++n)
    EXPECT_EQ(PatternPixels(it, n),
              PicturePixels(it, Bounds(100 * (n % 13), 65 * (n / 13), 90, 60)))
        << n;
  for (const auto& s : it.Surfaces()) {
    EXPECT_TRUE(s->HasColorKey);
    EXPECT_EQ(s->ColorKey, 0x00332211u);
    EXPECT_FALSE(s->SystemMemory);
  }
  it.SetTransparentColor(0x00FF0000);
  for (const auto& s : it.Surfaces()) EXPECT_EQ(s->ColorKey, 0x000000FFu);

  // System memory: one surface, rectangles on the whole picture.
  it.SystemMemory = true;
  it.Restore();
  ASSERT_EQ(it.Surfaces().size(), 1u);
  EXPECT_TRUE(it.Surfaces()[0]->SystemMemory);
  EXPECT_EQ(it.Patterns()[20].Rect, Bounds(700, 65, 90, 60));
  EXPECT_EQ(PatternPixels(it, 20), PicturePixels(it, Bounds(700, 65, 90, 60)));

  // A 7 x 1 grid of 100-pixel cells: six cells (600) are the fewest that reach 512 pixels.
  TPictureCollectionItem& strip = AddItem(c, "Strip", 700, 100);
  strip.PatternWidth = 100;
  strip.PatternHeight = 90;
  strip.Restore();
  ASSERT_EQ(strip.PatternCount(), 7);
  EXPECT_EQ(strip.Surfaces()[0]->Width(), 600);
  EXPECT_EQ(strip.Patterns()[6].SurfaceIndex, 1);
  EXPECT_EQ(strip.Patterns()[6].Rect, Bounds(0, 0, 100, 90));

  // Whole picture: one surface, one pattern.
  TPictureCollectionItem& whole = AddItem(c, "Whole", 640, 480);
  whole.Restore();
  ASSERT_EQ(whole.Surfaces().size(), 1u);
  EXPECT_EQ(whole.Patterns()[0].Rect, Bounds(0, 0, 640, 480));
  EXPECT_EQ(PatternPixels(whole, 0), whole.Picture.Pixels);
}

TEST(Patterns, OverlappingCellsAreCutAtTheirBlockEdge) {
  // Cells of 300 with a step of 200 overlap; cell 2 starts at 400 in block 0 (600 wide) and
  // reaches past the block, so it shows only the block's part, as a separate surface would.
  TPictureCollection c;
  c.Initialize(true);
  TPictureCollectionItem& it = AddItem(c, "Wide", 1300, 10);
  it.PatternWidth = 300;
  it.SkipWidth = -100;
  it.Restore();
  ASSERT_EQ(it.PatternCount(), 6);
  EXPECT_EQ(it.Patterns()[2].Rect, Bounds(400, 0, 300, 10));
  EXPECT_EQ(PatternPixels(it, 2), PicturePixels(it, Bounds(400, 0, 200, 10)));
}

// --- life cycle ----------------------------------------------------------------------------------

TEST(PictureLifecycle, InitializeFinalizeRestoreAndLoadingIntoAnInitializedList) {
  TPictureCollection c;
  AddItem(c, "A", 40, 10).PatternWidth = 10;
  EXPECT_EQ(ErrorOf<EPictureCollectionError>([&] { c.Initialize(false); }),
            "TPictureCollection cannot be initialized");
  EXPECT_FALSE(c.Initialized());
  c.Restore();
  EXPECT_TRUE(c.Items(0).Surfaces().empty());
  EXPECT_EQ(c.Items(0).PatternCount(), 4);

  TDirectDrawSurface dest(50, 50);
  c.Items(0).DrawAt(dest, 0, 0, 0);  // not initialized: nothing happens
  EXPECT_EQ(dest.Pixels()[1], 0u);

  c.Initialize(true);
  EXPECT_TRUE(c.Items(0).Initialized());
  c.Restore();
  EXPECT_EQ(c.Items(0).Surfaces().size(), 1u);
  c.Finalize();
  EXPECT_TRUE(c.Items(0).Surfaces().empty());
  EXPECT_FALSE(c.Items(0).Initialized());
  EXPECT_EQ(c.Items(0).PatternCount(), 4);

  // A restored item does not need its collection's Restore to come back.
  c.Initialize(true);
  c.Items(0).Restore();
  EXPECT_EQ(c.Items(0).PatternCount(), 4);

  // Loading into an initialized list makes the pictures drawable at once.
  TPictureCollection src;
  AddItem(src, "B", 8, 8);
  c.LoadFromStream(Save(src));
  ASSERT_EQ(c.Count(), 1);
  EXPECT_TRUE(c.Items(0).Initialized());
  EXPECT_EQ(c.Items(0).Surfaces().size(), 1u);
  c.Items(0).DrawAt(dest, 0, 0, 0);
  c.Items(0).DrawAt(dest, 0, 0, -1);
  c.Items(0).DrawAt(dest, 0, 0, 1);
  EXPECT_EQ(dest.Row(2)[1], (1u << 12) | 2u);
  EXPECT_EQ(dest.Row(9)[9], 0u);
}

// --- palette table -------------------------------------------------------------------------------

TEST(ColorTable, FixedEntriesThenEachNewPaletteColourInTheFirstFreeSlot) {
  TPictureCollection c;
  c.BuildColorTable();
  EXPECT_EQ(c.ColorTable[0], RGB(0, 0, 0));
  EXPECT_EQ(c.ColorTable[1], RGB(128, 0, 0));
  EXPECT_EQ(c.ColorTable[7], RGB(192, 192, 192));
  EXPECT_EQ(c.ColorTable[8], 0u);
  EXPECT_EQ(c.ColorTable[248], RGB(128, 128, 128));
  EXPECT_EQ(c.ColorTable[249], RGB(255, 0, 0));
  EXPECT_EQ(c.ColorTable[255], RGB(255, 255, 255));

  // An 8-bit DIB offers its palette (red is known already, black pads the 256 entries).
  std::vector<TColor> pal = {RGB(255, 0, 0), RGB(1, 2, 3), RGB(4, 5, 6), RGB(1, 2, 3)};
  std::vector<uint32_t> px = {0x010203, 0x040506};
  Bytes dib = EncodeDib(2, 1, px.data(), 8, pal);
  TPictureCollectionItem& a = c.Add();
  a.Picture.ClassName = "TDIB";
  DecodeDib(dib.data(), dib.size(), a.Picture);
  // A 24-bit picture has no palette; a TBitmap offers the entries it has.
  AddItem(c, "True", 2, 2);
  TPictureCollectionItem& b = c.Add();
  b.Picture = MakePicture("TBitmap", 1, 1, {0});
  b.Picture.Palette = {RGB(4, 5, 6), RGB(7, 8, 9)};
  c.BuildColorTable();
  EXPECT_EQ(c.ColorTable[8], RGB(1, 2, 3));
  EXPECT_EQ(c.ColorTable[9], RGB(4, 5, 6));
  EXPECT_EQ(c.ColorTable[10], RGB(7, 8, 9));
  EXPECT_EQ(c.ColorTable[11], 0u);

  // More colours than free entries: the table fills up and the walk stops.
  TPictureCollection f;
  for (int k = 0; k < 2; ++k) {
    std::vector<TColor> big;
    for (int i = 0; i < 256; ++i) big.push_back(RGB(uint8_t(i), uint8_t(k + 1), 77));
    TPictureCollectionItem& it = f.Add();
    it.Picture.ClassName = "TDIB";
    it.Picture.BitCount = 8;
    it.Picture.Width = it.Picture.Height = 1;
    it.Picture.Pixels = {0};
    it.Picture.Palette = big;
  }
  f.BuildColorTable();
  EXPECT_EQ(f.ColorTable[8], RGB(0, 1, 77));
  EXPECT_EQ(f.ColorTable[247], RGB(239, 1, 77));
  EXPECT_EQ(f.ColorTable[248], RGB(128, 128, 128));
}

}  // namespace
