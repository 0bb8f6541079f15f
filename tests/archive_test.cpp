// The archive container, bitmap, JPEG and picture-file codecs.
#include "engine/Archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Dib.h"
#include "TestData.h"
#include "engine/Errors.h"
#include "engine/ImageFile.h"
#include "engine/Jpeg.h"
#include "engine/PictureData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Resource header + "TPF0" in front of an object body.
Bytes WithHeader(const Bytes& body, const std::string& resName = "TEST") {
  // Three header bytes come first; the "first byte" and "resource type" cases below corrupt b[0]
  // and b[1]. With the default name "TEST", the name fills bytes 3 to 6, its 0 terminator is at 7,
  // the 16-bit value at 8 and 9, the size at 10 to 13, and "TPF0" starts at 14.
  Bytes b = {0xFF, 10, 0};
  Append(b, resName);
  b.push_back(0);
  Put16(b, 0x1030);
  // The stored size counts the four "TPF0" bytes as well as the body.
  Put32(b, uint32_t(body.size() + 4));
  Append(b, "TPF0");
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Decodes a file with ImageMagick into 0x00RRGGBB pixels; empty when convert is not there.
std::vector<uint32_t> ConvertPixels(const std::string& file, int& w, int& h) {
  // The stale output is removed first so that a file left by an earlier run cannot pass for this
  // run's decode.
  std::string out = testing::TempDir() + "/ref.ppm";
  std::remove(out.c_str());
  // ImageMagick also writes the picture when it only complains (a file size that disagrees with
  // the header), so the output file decides.
  std::string cmd = "convert '" + file + "' -depth 8 '" + out + "' 2>/dev/null";
  (void)std::system(cmd.c_str());
  // A missing output file means convert did not run or wrote nothing; callers take the empty
  // result as a reason to skip.
  std::ifstream in(out, std::ios::binary);
  if (!in) return {};
  std::string magic;
  // max is read only to move past it; "-depth 8" makes every sample one byte.
  int max;
  in >> magic >> w >> h >> max;
  // Skips the single whitespace byte that ends a binary PPM header, so the next read starts at the
  // first sample.
  in.get();
  std::vector<uint32_t> px(size_t(w) * h);
  for (auto& p : px) {
    unsigned char rgb[3];
    in.read(reinterpret_cast<char*>(rgb), 3);
    // Each R, G, B byte triple becomes 0x00RRGGBB, the layout that TPicture::Pixels is compared
    // in.
    p = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  }
  return px;
}

// --- container -----------------------------------------------------------------------------------

TEST(Archive, EveryValueKindSurvivesAWriteAndReadBackByteForByte) {
  // Each value is chosen for the width it should take: -5 fits Int8, -3000 Int16, 1 << 20 Int32. A
  // 300-character name is too long for a one-byte length, so it becomes LString. Index 70000 is
  // too big for 16 bits.
  TArchiveObject o;
  o.ResourceName = "TDXIMAGELIST";
  o.ClassName = "TDXImageList";
  o.ObjectName = "Imgs";
  TArchiveValue list;
  list.Type = TValueType::List;
  list.Elements = {TArchiveValue::Integer(1), TArchiveValue::Text("two"),
                   TArchiveValue::Boolean(false)};
  TArchiveValue coll;
  coll.Type = TValueType::Collection;
  TArchiveItem a;
  a.Properties.push_back({"Name", TArchiveValue::Text(std::string(300, 'x'))});  // long string
  TArchiveItem b;
  b.HasIndex = true;
  b.Index = 70000;
  b.Properties.push_back({"Picture.Data", TArchiveValue::BinaryData({1, 2, 3})});
  coll.Items = {a, b};
  o.Properties = {{"I8", TArchiveValue::Integer(-5)},
                  {"I16", TArchiveValue::Integer(-3000)},
                  {"I32", TArchiveValue::Integer(1 << 20)},
                  {"Flag", TArchiveValue::Boolean(true)},
                  {"Color", TArchiveValue::Identifier("clFuchsia")},
                  {"L", list},
                  {"List", coll}};
  Bytes bytes = WriteArchive(o);
  TArchiveObject r = ReadArchive(bytes);
  // Writing the read-back object must give the same bytes, so no value may change its stored width
  // on the way through.
  EXPECT_EQ(WriteArchive(r), bytes);
  EXPECT_EQ(r.ResourceName, "TDXIMAGELIST");
  EXPECT_EQ(r.ClassName, "TDXImageList");
  EXPECT_EQ(r.Find("I8")->Value.Type, TValueType::Int8);
  EXPECT_EQ(ArchiveInt(r.Find("I16")->Value), -3000);
  EXPECT_EQ(r.Find("I32")->Value.Type, TValueType::Int32);
  EXPECT_TRUE(ArchiveBool(r.Find("Flag")->Value));
  EXPECT_EQ(ArchiveColor(r.Find("Color")->Value), 0x00FF00FFu);
  EXPECT_EQ(r.Find("L")->Value.Elements.size(), 3u);
  const auto& items = r.Find("List")->Value.Items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Find("Name")->Value.Type, TValueType::LString);
  EXPECT_TRUE(items[1].HasIndex);
  EXPECT_EQ(items[1].Index, 70000);
  EXPECT_EQ(ArchiveBinary(items[1].Find("Picture.Data")->Value), (Bytes{1, 2, 3}));
}

TEST(Archive, ReadsPrefixedRootsIndexedItemsOfEveryWidthAndChildObjects) {
  Bytes body = {0xF2};  // a prefix byte: its flags are ignored and the class name follows at once
  PutStr(body, "TDXWaveList");
  PutStr(body, "W");
  PutStr(body, "List");
  // Tag 14 opens the collection, as it does in the budget tests' EmptyItems.
  body.push_back(14);
  // Tag 2 means Int8, so 0xFF is -1; the 1 after it is the list tag that must follow an index.
  body.insert(body.end(), {2, 0xFF, 1});  // index -1 as Int8
  PutStr(body, "Name");
  // Tag 6 holds a short string, here "a"; the 0 after it ends the first item.
  body.push_back(6);
  PutStr(body, "a");
  body.push_back(0);
  // Tag 3 means Int16; 0x34 0x12 read little-endian give 0x1234, and the list tag follows.
  body.insert(body.end(), {3, 0x34, 0x12, 1});  // Int16 index
  body.push_back(0);
  body.insert(body.end(), {4, 1, 0, 0, 0, 1});  // Int32 index
  PutStr(body, "Color");
  body.push_back(4);
  Put32(body, 0x00123456);
  body.push_back(0);
  body.push_back(0);  // end of collection
  body.push_back(0);  // end of properties
  // Once the root's properties are closed, a child object follows: class "TChild", name "C", and a
  // 0 that ends its properties.
  PutStr(body, "TChild");
  PutStr(body, "C");
  body.push_back(0);
  body.push_back(0);  // one child object
  body.push_back(0);  // end of children
  TArchiveObject o = ReadArchive(WithHeader(body));
  EXPECT_TRUE(o.HasPrefix);
  EXPECT_EQ(o.ClassName, "TDXWaveList");
  const auto& items = o.Find("List")->Value.Items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Index, -1);
  EXPECT_EQ(items[1].Index, 0x1234);
  EXPECT_EQ(items[2].Index, 1);
  EXPECT_EQ(ArchiveText(items[0].Find("Name")->Value), "a");
  EXPECT_EQ(ArchiveColor(items[2].Find("Color")->Value), 0x00123456u);
}

TEST(Archive, MalformedStreamsRaiseInvalidStreamFormat) {
  // The smallest stream that reads: class "T", an empty object name, the end of the properties and
  // the end of the children.
  Bytes body;
  PutStr(body, "T");
  PutStr(body, "");
  body.push_back(0);
  body.push_back(0);
  Bytes good = WithHeader(body);
  ASSERT_NO_THROW(ReadArchive(good));

  struct Case {
    const char* What;
    Bytes Data;
  };
  std::vector<Case> cases;
  // Every case starts from a fresh copy of good, so each one differs from it by a single change.
  auto with = [&](const char* what, auto change) {
    Bytes b = good;
    change(b);
    cases.push_back({what, b});
  };
  with("empty", [](Bytes& b) { b.clear(); });
  with("first byte", [](Bytes& b) { b[0] = 0xFE; });
  with("resource type", [](Bytes& b) { b[1] = 11; });
  // Offset 14 is the 'T' of "TPF0" when the name is "TEST".
  with("signature", [](Bytes& b) { b[14] = 'X'; });
  // 90 bytes of 'A' after a valid three-byte header, so the resource name never meets its 0
  // terminator.
  with("no name terminator", [](Bytes& b) {
    b.assign(90, 'A');
    b[0] = 0xFF;
    b[1] = 10;
    b[2] = 0;
  });
  // Inserting before the last two bytes puts a property "P" ahead of the two closing zeros. This
  // keeps the rest of the stream well formed, so only the inserted bytes can cause the error.
  with("unknown tag", [](Bytes& b) { b.insert(b.end() - 2, {1, 'P', 5}); });
  // Tag 10 announces binary data of 0x0000FFFF bytes, but only one byte follows.
  with("binary past the end", [](Bytes& b) {
    b.insert(b.end() - 2, {1, 'P', 10, 0xFF, 0xFF, 0, 0, 1});
  });
  // An Int8 index of 0 followed by 9 where the list tag 1 must come.
  with("collection item without list tag", [](Bytes& b) {
    b.insert(b.end() - 2, {1, 'P', 14, 2, 0, 9});
  });
  // 100000 bytes of 1, each opening another nested list. The test expects this depth to end in the
  // format error like the rest.
  with("deep nesting", [](Bytes& b) {
    Bytes deep = {1, 'P'};
    deep.insert(deep.end(), 100000, 1);
    b.insert(b.end() - 2, deep.begin(), deep.end());
  });
  // Every strict prefix of good, from empty to one byte short, must also be refused.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Bytes b(good.begin(), good.begin() + cut);
    cases.push_back({"truncated", b});
  }
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf<EStreamError>([&] { ReadArchive(c.Data); }), "Invalid stream format")
        << c.What;
}

TEST(Archive, ColourIdentifiers) {
  struct {
    const char* Name;
    TColor Color;
  } cases[] = {{"clBlack", 0x000000}, {"clMaroon", 0x000080},  {"clGreen", 0x008000},
               {"clOlive", 0x008080}, {"clNavy", 0x800000},    {"clPurple", 0x800080},
               {"clTeal", 0x808000},  {"clGray", 0x808080},    {"clSilver", 0xC0C0C0},
               {"clRed", 0x0000FF},   {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
               {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
               {"clWhite", 0xFFFFFF}};
  for (const auto& c : cases) {
    // got starts at 1, not 0, so a call that returns true for clBlack without writing would still
    // fail the check.
    TColor got = 1;
    EXPECT_TRUE(IdentToColor(c.Name, got)) << c.Name;
    EXPECT_EQ(got, c.Color) << c.Name;
    EXPECT_EQ(ColorToIdent(c.Color), c.Name);
  }
  TColor got = 0;
  EXPECT_TRUE(IdentToColor("CLFUCHSIA", got));
  EXPECT_FALSE(IdentToColor("clPink", got));
  EXPECT_EQ(ErrorOf<EStreamError>([] { ArchiveColor(TArchiveValue::Identifier("clPink")); }),
            "Invalid stream format");
}

// --- bitmaps -------------------------------------------------------------------------------------

TEST(Dib, RealBitmapsDecodeAsImageMagickDecodesThem) {
  for (const char* name : {"pygame_icon.bmp", "pilrcic.bmp", "rose-24.bmp", "rose-rle8.bmp",
                           "rose-core8.bmp", "rose-565.bmp"}) {
    int w = 0, h = 0;
    std::vector<uint32_t> ref = ConvertPixels(Data(name), w, h);
    // GTEST_SKIP leaves the test, so no later file is checked once convert is missing.
    if (ref.empty()) GTEST_SKIP() << "convert (ImageMagick) not available";
    TPicture p = ReadImageFile(Data(name));
    EXPECT_EQ(p.Width, w) << name;
    EXPECT_EQ(p.Height, h) << name;
    EXPECT_EQ(p.Pixels, ref) << name;
  }
}

TEST(Dib, ArchiveHeadersAreLimitedToTheClassicForms) {
  Bytes file = ReadFileBytes(Data("rose-565.bmp"));  // 124-byte header
  TPicture p;
  // file + 14 skips the 14-byte file header and hands DecodeDib the 124-byte info header.
  EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { DecodeDib(file.data() + 14, file.size() - 14, p); }),
            "DIB is invalid");
  // Behind a good file header the bitmap itself is at fault; only a bad header is the file's.
  EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { DecodeBmpFile(file.data(), file.size(), p); }),
            "DIB is invalid");
  // Corrupting the first byte of the file header changes the error to the file's own message.
  file[0] = 'X';
  EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { DecodeBmpFile(file.data(), file.size(), p); }),
            "Bitmap image is not valid");
}

// A 40-byte header with the fields the cases below vary.
Bytes Header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t clrUsed = 0,
             uint32_t size = 40) {
  // Fields in BITMAPINFOHEADER order: size, width, height, planes, bit count, compression, image
  // size, two resolutions, colours used, colours important.
  Bytes b;
  Put32(b, size);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, clrUsed);
  Put32(b, 0);
  return b;
}

// Colours are given as 0xRRGGBB and written blue, green, red, then a zero byte, as palette entries
// are stored.
void AddPalette(Bytes& b, std::initializer_list<uint32_t> rgb) {
  for (uint32_t c : rgb) {
    b.push_back(c & 255);
    b.push_back((c >> 8) & 255);
    b.push_back((c >> 16) & 255);
    b.push_back(0);
  }
}

TEST(Dib, RunLengthEscapesAndRowOrder) {
  // 4 x 3 RLE8, bottom-up: a run of 3 x index 1 on the bottom row, end of line, a jump of (1, 1)
  // to the top row, an odd literal run of 3 with its pad byte, end of bitmap. Pixels never
  // written keep index 0.
  Bytes b = Header(4, 3, 8, 1, 3);
  AddPalette(b, {0x000000, 0xFF0000, 0x00FF00});
  // Bottom row: run of 3 x index 1. Then end of line, then a jump of (1, 1) to x = 1 on the top
  // row. There a literal run of 3 (indices 2, 1, 2) is followed by its pad byte, and the bitmap
  // ends. The rows come out top-down: K G R G, then K K K K, then R R R K.
  b.insert(b.end(), {3, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1});
  TPicture p;
  DecodeDib(b.data(), b.size(), p);
  const uint32_t R = 0xFF0000, G = 0x00FF00, K = 0;
  EXPECT_EQ(p.Pixels, (std::vector<uint32_t>{K, G, R, G, K, K, K, K, R, R, R, K}));

  // RLE4: a run alternates its two nibbles; a literal run of 3 nibbles is padded to 2 bytes.
  Bytes d = Header(5, 1, 4, 2, 3);
  AddPalette(d, {0x000000, 0xFF0000, 0x00FF00});
  // The run of 2 from 0x12 gives indices 1, 2 (R G). The literal run of 3 from 0x21 0x20 gives 2,
  // 1, 2 (G R G). The result is R G G R G.
  d.insert(d.end(), {2, 0x12, 0, 3, 0x21, 0x20, 0, 1});
  DecodeDib(d.data(), d.size(), p);
  EXPECT_EQ(p.Pixels, (std::vector<uint32_t>{R, G, G, R, G}));

  // Top-down (negative height) uncompressed 8-bit keeps the stored row order.
  Bytes e = Header(1, -2, 8, 0, 2);
  AddPalette(e, {0x0000FF, 0xFFFFFF});
  // Each one-pixel row is padded to 4 bytes, so index 0 and index 1 each sit in front of three
  // zeros.
  e.insert(e.end(), {0, 0, 0, 0, 1, 0, 0, 0});
  DecodeDib(e.data(), e.size(), p);
  EXPECT_EQ(p.Pixels, (std::vector<uint32_t>{0x0000FF, 0xFFFFFF}));
}

TEST(Dib, BitFieldsAndCoreHeaders) {
  // 32-bit with masks R=0x000003FF<<20 style: 10-bit channels.
  Bytes b = Header(1, 1, 32, 3);
  Put32(b, 0x3FF00000);
  Put32(b, 0x000FFC00);
  Put32(b, 0x000003FF);
  // The red field is full (0x3FF) and gives 0xFF. Green 0x200 of 0x3FF gives 0x80. Blue 1 of 0x3FF
  // gives 0.
  Put32(b, (0x3FFu << 20) | (0x200u << 10) | 0x001);
  TPicture p;
  DecodeDib(b.data(), b.size(), p);
  EXPECT_EQ(p.Pixels[0], 0xFF8000u);
  // 16-bit without masks is 5-5-5; full scale maps to 255.
  Bytes c = Header(2, 1, 16);
  // 0x7C00 sets all five red bits and 0x001F all five blue bits; two 16-bit pixels fill the 4-byte
  // row exactly.
  Put16(c, 0x7C00);
  Put16(c, 0x001F);
  DecodeDib(c.data(), c.size(), p);
  EXPECT_EQ(p.Pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF}));
  // 12-byte header, 24 bits.
  Bytes d;
  // A 12-byte core header uses 16-bit width, height, planes and bit count. Its pixel is stored
  // blue, green, red, then one pad byte to reach 4 bytes.
  Put32(d, 12);
  Put16(d, 1);
  Put16(d, 1);
  Put16(d, 1);
  Put16(d, 24);
  d.insert(d.end(), {0x30, 0x20, 0x10, 0});
  DecodeDib(d.data(), d.size(), p);
  EXPECT_EQ(p.Pixels[0], 0x102030u);
}

TEST(Dib, EncodedDibsDecodeToTheSamePixelsAtEveryDepth) {
  // Only the five palette colours appear, so the 4- and 8-bit forms lose nothing and every depth
  // must return px exactly.
  std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000,
                              0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF,
                              0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF};
  std::vector<TColor> pal = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                             RGB(0, 0, 0)};
  for (int bits : {4, 8, 24, 32}) {
    Bytes d = EncodeDib(5, 3, px.data(), bits, pal);
    TPicture p;
    DecodeDib(d.data(), d.size(), p);
    EXPECT_EQ(p.Pixels, px) << bits;
    EXPECT_EQ(p.BitCount, bits);
  }
  std::vector<uint32_t> bw = {0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF};
  // Nine 1-bit pixels span two bytes, which checks the bits that spill into the second byte.
  Bytes d = EncodeBmpFile(9, 1, bw.data(), 1, {RGB(0, 0, 0), RGB(255, 255, 255)});
  TPicture p;
  DecodeBmpFile(d.data(), d.size(), p);
  EXPECT_EQ(p.Pixels, bw);
}

TEST(Dib, BadOrHugeHeadersAreErrorsWithoutLargeAllocations) {
  struct Case {
    const char* What;
    Bytes Data;
  };
  std::vector<Case> cases = {
      {"100000 x 100000", Header(100000, 100000, 24)},
      {"16384 x 16384 (over 64 Mpixel)", Header(16384, 16384, 24)},
      {"negative width", Header(-4, 4, 24)},
      {"zero height", Header(4, 0, 24)},
      {"lowest height", Header(4, INT32_MIN, 24)},
      {"header size 64", Header(4, 4, 24, 0, 0, 64)},
      {"bit count 7", Header(4, 4, 7)},
      {"compression 4 (JPEG)", Header(4, 4, 24, 4)},
      {"RLE8 at 4 bits", Header(4, 4, 4, 1)},
      {"bit-fields at 24 bits", Header(4, 4, 24, 3)},
      {"pixels missing", Header(4, 4, 24)},
      {"palette missing", Header(4, 4, 8)},
      {"3 bytes", {40, 0, 0}},
  };
  Bytes rle = Header(4, 1, 8, 1, 1);
  AddPalette(rle, {0});
  // The literal run claims 9 indices, but only one byte follows.
  rle.insert(rle.end(), {0, 9, 1});  // literal run of 9 with 1 byte
  cases.push_back({"literal run past the end", rle});
  for (const auto& c : cases) {
    TPicture p;
    EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { DecodeDib(c.Data.data(), c.Data.size(), p); }),
              "DIB is invalid")
        << c.What;
  }
  TPicture p;
  // No data at all is not an error; it leaves an empty picture.
  DecodeDib(nullptr, 0, p);
  EXPECT_TRUE(p.Empty());
}

// --- JPEG, PNG, PPM ------------------------------------------------------------------------------

TEST(Jpeg, DecodesColourAndGreyAndRoundTripsCloseToTheOriginal) {
  int w = 0, h = 0;
  std::vector<uint32_t> ref = ConvertPixels(Data("rose.jpg"), w, h);
  TPicture p = ReadImageFile(Data("rose.jpg"));
  EXPECT_EQ(p.Width, 70);
  EXPECT_EQ(p.Height, 46);
  EXPECT_EQ(p.BitCount, 24);
  if (!ref.empty()) {
    EXPECT_EQ(p.Pixels, ref);
  }

  TPicture g = ReadImageFile(Data("objects-grey.jpg"));
  EXPECT_EQ(g.BitCount, 8);
  // In a grey picture the red and blue channels must be equal.
  EXPECT_EQ(g.Pixels[1000] & 0xFF, (g.Pixels[1000] >> 16) & 0xFF);

  Bytes j = EncodeJpeg(p.Width, p.Height, p.Pixels.data(), 92);
  TPicture back;
  DecodeJpeg(j.data(), j.size(), back);
  ASSERT_EQ(back.Pixels.size(), p.Pixels.size());
  double err = 0;
  for (size_t i = 0; i < p.Pixels.size(); ++i)
    for (int s = 0; s < 24; s += 8)
      err += std::abs(int((p.Pixels[i] >> s) & 255) - int((back.Pixels[i] >> s) & 255));
  // The mean absolute error per channel must stay under 4 levels at quality 92.
  EXPECT_LT(err / (p.Pixels.size() * 3), 4.0);
  EXPECT_EQ(EncodeJpeg(p.Width, p.Height, p.Pixels.data(), 92), j) << "encoding is reproducible";
}

TEST(Jpeg, BrokenStreamsRaiseInsteadOfEndingTheProcess) {
  Bytes j = ReadFileBytes(Data("rose.jpg"));
  TPicture p;
  Bytes notJpeg = {1, 2, 3, 4};
  EXPECT_NE(ErrorOf<EInvalidGraphic>([&] { DecodeJpeg(notJpeg.data(), notJpeg.size(), p); }),
            "(no error)");
  Bytes header(j.begin(), j.begin() + 20);
  EXPECT_NE(ErrorOf<EInvalidGraphic>([&] { DecodeJpeg(header.data(), header.size(), p); }),
            "(no error)");
  // A frame header claiming 65500 x 65500: refused before any pixel memory is taken.
  Bytes huge = j;
  // In a baseline frame header, the marker is followed by a 2-byte length and a 1-byte precision.
  // Height is then at i + 5 and width at i + 7, each big-endian, so 0xFF 0xDC stands for 65500.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xFF;
      huge[i + 6] = 0xDC;
      huge[i + 7] = 0xFF;
      huge[i + 8] = 0xDC;
      break;
    }
  EXPECT_NE(
      ErrorOf<EInvalidGraphic>([&] { DecodeJpeg(huge.data(), huge.size(), p); }).find("too large"),
      std::string::npos);
  // Cuts every 97 bytes. Any EInvalidGraphic is accepted; the test fails only if another exception
  // escapes or the process ends.
  for (size_t cut = 0; cut < j.size(); cut += 97) {
    Bytes t(j.begin(), j.begin() + cut);
    try {
      DecodeJpeg(t.data(), t.size(), p);
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(ImageFile, PngRoundTripAndPpmLayout) {
  std::vector<uint32_t> px = {0x102030, 0xFFFFFF, 0x000000, 0xA0B0C0, 0x010203, 0x808080};
  Bytes png = EncodePng(3, 2, px.data());
  EXPECT_EQ(DetectImageFormat(png.data(), png.size()), TImageFormat::Png);
  TPicture p = DecodeImage(png);
  EXPECT_EQ(p.Width, 3);
  EXPECT_EQ(p.Pixels, px);
  EXPECT_EQ(EncodePng(3, 2, px.data()), png);

  std::string file = testing::TempDir() + "/t.ppm";
  WritePpm(file, 3, 2, px.data());
  Bytes ppm = ReadFileBytes(file);
  std::string head = "P6\n3 2\n255\n";
  // A 3 x 2 picture gives 6 pixels of 3 bytes each, so 18 bytes follow the header.
  ASSERT_EQ(ppm.size(), head.size() + 18);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + head.size()), head);
  // The first pixel 0x102030 is written red first, so 0x10 comes first and 0x30 third.
  EXPECT_EQ(ppm[head.size()], 0x10);
  EXPECT_EQ(ppm[head.size() + 2], 0x30);

  // A header claiming 100000 x 100000 (with a correct checksum) is refused before decoding.
  Bytes huge = png;
  // PNG stores integers big-endian, most significant byte first.
  auto putBig = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) huge[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  putBig(16, 100000);  // IHDR width, then height
  putBig(20, 100000);
  uint32_t crc = 0xFFFFFFFF;  // over the chunk type and data
  // The IHDR chunk type and its 13 data bytes sit at offsets 12 to 28. The CRC-32 over them uses
  // the reflected polynomial; 0u - (crc & 1) is all ones only when the low bit is set. The final
  // complement goes to offset 29.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= huge[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  putBig(29, ~crc);
  EXPECT_NE(ErrorOf<EInvalidGraphic>([&] { DecodeImage(huge); }).find("too large (100000x100000)"),
            std::string::npos);
  // A GIF signature is not a known format and raises EInvalidGraphic.
  EXPECT_THROW(DecodeImage(Bytes{'G', 'I', 'F', '8'}), EInvalidGraphic);
  // A missing file raises EFOpenError, and a missing directory on write raises EInOutError.
  EXPECT_THROW(ReadImageFile(testing::TempDir() + "/does-not-exist.png"), EFOpenError);
  EXPECT_THROW(WritePpm(testing::TempDir() + "/no/such/dir/x.ppm", 3, 2, px.data()), EInOutError);
}

TEST(PictureData, ClassesAndTheirStoredForms) {
  std::vector<uint32_t> px = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  for (const char* cls : {"TDIB", "TBitmap"}) {
    TPicture p = MakePicture(cls, 2, 2, px);
    TPicture back = DecodePictureData(EncodePictureData(p));
    EXPECT_EQ(back.ClassName, cls);
    EXPECT_EQ(back.Pixels, px) << cls;
    EXPECT_EQ(EncodePictureData(back), EncodePictureData(p)) << cls;
  }
  // The JPEG form is compared with j.Pixels rather than px, so the check does not ask JPEG to keep
  // px exactly.
  TPicture j = MakePicture("TJPEGImage", 2, 2, px);
  TPicture jb = DecodePictureData(EncodePictureData(j));
  EXPECT_EQ(jb.Pixels, j.Pixels);

  // Builds picture data as the class name as a short string, followed by the given bytes.
  auto data = [](const std::string& cls, Bytes rest) {
    Bytes b;
    PutStr(b, cls);
    for (uint8_t x : rest) b.push_back(x);
    return b;
  };
  // TIcon data decodes to an empty picture with no class name instead of raising.
  TPicture icon = DecodePictureData(data("TIcon", {0, 0, 1, 0}));
  EXPECT_TRUE(icon.ClassName.empty());
  EXPECT_TRUE(icon.Empty());
  // A TBitmap whose 32-bit size is 0 is empty, as is a TDIB with nothing after its name.
  EXPECT_TRUE(DecodePictureData(data("TBitmap", {0, 0, 0, 0})).Empty());
  EXPECT_TRUE(DecodePictureData(data("TDIB", {})).Empty());
  // The size 4 covers the bytes, but "XM" is not a bitmap signature, so the error is the bitmap's,
  // not the stream's.
  EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] {
              DecodePictureData(data("TBitmap", {4, 0, 0, 0, 'X', 'M', 0, 0}));
            }),
            "Bitmap image is not valid");
  // The size claims 200 bytes but only two follow, so this is a stream format error.
  EXPECT_EQ(ErrorOf<EStreamError>([&] {
              DecodePictureData(data("TBitmap", {200, 0, 0, 0, 'B', 'M'}));
            }),
            "Invalid stream format");
  // The class-name length byte is 9, but only two characters follow.
  EXPECT_EQ(ErrorOf<EStreamError>([&] {
              DecodePictureData(Bytes{9, 'T', 'D'});
            }),
            "Invalid stream format");
}

}  // namespace
