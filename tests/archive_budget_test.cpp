// The reading budget of archives: hostile shapes that once cost gigabytes or seconds end at once
// with a clear error, and archives inside the budget still load whole.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "TestData.h"
#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/Jpeg.h"
#include "engine/Pictures.h"
#include "engine/Waves.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture archive with one item per "Picture.Data" block given.
Bytes PictureArchive(const std::vector<Bytes>& pictures) {
  TArchiveObject root;
  root.ResourceName = "TDXIMAGELIST";
  root.ClassName = "TDXImageList";
  TArchiveValue list;
  list.Type = TValueType::Collection;
  for (size_t i = 0; i < pictures.size(); ++i) {
    TArchiveItem item;
    std::string name = "P";
    name += std::to_string(i);
    item.Properties.push_back({"Name", TArchiveValue::Text(name)});
    item.Properties.push_back({"Picture.Data", TArchiveValue::BinaryData(pictures[i])});
    list.Items.push_back(std::move(item));
  }
  root.Properties.push_back({"List", std::move(list)});
  return WriteArchive(root);
}

// "TDIB" data of a side x side RLE8 picture whose runs are only the end-of-bitmap code: every pixel
// keeps index 0, so 51 bytes describe the whole picture.
Bytes EmptyRlePicture(int side) {
  Bytes b;
  PutStr(b, "TDIB");
  Put32(b, 40);
  Put32(b, uint32_t(side));
  Put32(b, uint32_t(side));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 1);  // RLE8
  Put32(b, 2);  // size of the run data
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 1);  // one palette entry
  Put32(b, 0);
  Put32(b, 0x00406080);
  b.insert(b.end(), {0, 1});
  return b;
}

// The object stream of an archive around a root whose properties are given as raw bytes.
Bytes RawArchive(const Bytes& properties) {
  Bytes b = {0xFF, 10, 0};
  b.insert(b.end(), {'T', 'D', 'X', 'I', 'M', 'A', 'G', 'E', 'L', 'I', 'S', 'T', 0});
  Put16(b, 0x1030);
  Put32(b, uint32_t(properties.size() + 4 + 15));
  b.insert(b.end(), {'T', 'P', 'F', '0'});
  PutStr(b, "TDXImageList");
  PutStr(b, "");
  b.insert(b.end(), properties.begin(), properties.end());
  b.insert(b.end(), {0, 0});  // end of the properties, no child objects
  return b;
}

// A property "X" holding a list of count one-byte values (each the tag of false).
Bytes OneByteValues(size_t count) {
  Bytes p;
  PutStr(p, "X");
  p.push_back(1);
  p.insert(p.end(), count, 8);
  p.push_back(0);
  return RawArchive(p);
}

// A picture collection of count items with no properties at all (two bytes each).
Bytes EmptyItems(size_t count) {
  Bytes p;
  PutStr(p, "List");
  p.push_back(14);
  for (size_t i = 0; i < count; ++i) p.insert(p.end(), {1, 0});
  p.push_back(0);
  return RawArchive(p);
}

// A progressive JPEG (libjpeg's standard scan script) of a flat grey width x height picture.
Bytes ProgressiveJpeg(int width, int height) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3, 0x80);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Rewrites the frame header's picture size: the scans then cover a picture of that size.
void DeclareSize(Bytes& jpeg, int width, int height) {
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      return;
    }
  throw EInvalidGraphic("no frame header");
}

// Inserts the last scan (start-of-scan marker to the end-of-image marker) times more copies of it.
// Outside markers 0xFF is followed by 0 or a restart code, so the last 0xFF 0xDA is the scan.
void RepeatLastScan(Bytes& jpeg, int times) {
  size_t sos = jpeg.size() - 2;
  while (sos > 0 && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA)) --sos;
  Bytes scan(jpeg.begin() + sos, jpeg.end() - 2);
  for (int i = 0; i < times; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
}

// "TJPEGImage" data around a JPEG stream.
Bytes JpegPicture(const Bytes& jpeg) {
  Bytes b;
  PutStr(b, "TJPEGImage");
  Put32(b, uint32_t(jpeg.size()));
  b.insert(b.end(), jpeg.begin(), jpeg.end());
  return b;
}

// A picture archive of one item with the picture and pattern geometry given.
Bytes CutPicture(const Bytes& picture, int patternW, int patternH, int skipW, int skipH) {
  TArchiveObject root = ReadArchive(PictureArchive({picture}));
  auto& props = root.Properties[0].Value.Items[0].Properties;
  props.push_back({"PatternWidth", TArchiveValue::Integer(patternW)});
  props.push_back({"PatternHeight", TArchiveValue::Integer(patternH)});
  props.push_back({"SkipWidth", TArchiveValue::Integer(skipW)});
  props.push_back({"SkipHeight", TArchiveValue::Integer(skipH)});
  return WriteArchive(root);
}

Bytes RepeatedScans(int width, int height, int declaredW, int declaredH, int repeats) {
  Bytes jpeg = ProgressiveJpeg(width, height);
  if (declaredW) DeclareSize(jpeg, declaredW, declaredH);
  RepeatLastScan(jpeg, repeats);
  return jpeg;
}

// Each shape is loaded the way the game loads it (into a list bound to a display, so the pictures
// are cut into surfaces at once); the list must be left empty.
TEST(ArchiveBudget, HostileShapesEndWithAClearErrorAndLeaveTheListEmpty) {
  const std::string pixels = "Archive too large: more than 16777216 picture pixels";
  struct Case {
    const char* What;
    std::function<Bytes()> Archive;
    std::string Message;
  };
  const Case cases[] = {
      {"four 8192 x 8192 RLE pictures in 369 bytes",
       [] {
         Bytes rle = EmptyRlePicture(8192);
         return PictureArchive({rle, rle, rle, rle});
       },
       pixels},
      {"one byte over the budget",
       [] {
         return PictureArchive({EmptyRlePicture(4096), EmptyRlePicture(1)});
       },
       pixels},
      {"20 MB of one-byte values", [] { return OneByteValues(20u << 20); },
       "Archive too large: more than 100000 values"},
      {"100000 items of two bytes", [] { return EmptyItems(100000); },
       "Archive too large: more than 100000 values"},
      {"8000 x 8000 progressive JPEG, its last scan 200 times",
       [] { return PictureArchive({JpegPicture(RepeatedScans(16, 16, 8000, 8000, 200))}); },
       pixels},
      {"2048 x 2048 progressive JPEG, its last scan 200 times",
       [] { return PictureArchive({JpegPicture(RepeatedScans(16, 16, 2048, 2048, 200))}); },
       "Archive too large: more than 268435456 pixels of JPEG scans"},
      {"1024 x 1024 cells of one pixel",
       [] { return CutPicture(EmptyRlePicture(1024), 1, 1, 0, 0); },
       "Archive too large: more than 262144 patterns and surfaces"},
      {"a surface for every two pixels",
       [] { return CutPicture(EmptyRlePicture(1000), 1000, 999, -999, -998); },
       "Archive too large: more than 262144 patterns and surfaces"},
  };
  for (const auto& c : cases) {
    TPictureCollection list;
    list.Initialize(true);
    list.Add().SetName("Old");
    EXPECT_EQ(ErrorOf<EStreamError>([&] { list.LoadFromStream(c.Archive()); }), c.Message)
        << c.What;
    EXPECT_EQ(list.Count(), 0) << c.What;
  }
  TWaveCollection waves;
  EXPECT_EQ(ErrorOf<EStreamError>([&] { waves.LoadFromStream(OneByteValues(20u << 20)); }),
            "Archive too large: more than 100000 values");
}

TEST(ArchiveBudget, ArchivesWithinTheBudgetLoadWhole) {
  // Exactly the pixel budget, restored into surfaces.
  Bytes rle = EmptyRlePicture(2048);
  TPictureCollection full;
  full.Initialize(true);
  full.LoadFromStream(PictureArchive({rle, rle, rle, rle}));
  ASSERT_EQ(full.Count(), 4);
  const TPicture& last = full.Items(3).Picture;
  EXPECT_EQ(last.Width, 2048);
  EXPECT_EQ(last.Pixels[2048 * 2048 - 1], 0x406080u);
  EXPECT_EQ(full.Items(3).Surfaces().size(), 1u);

  // Nearly as many items as values, all named alike: linked and found in their loading order.
  TPictureCollection many;
  many.LoadFromStream(EmptyItems(99000));
  EXPECT_EQ(many.Count(), 99000);
  EXPECT_EQ(many.IndexOf(""), 98999);

  // A progressive JPEG of libjpeg's standard script decodes in full.
  TPictureCollection jpeg;
  jpeg.LoadFromStream(PictureArchive({JpegPicture(ProgressiveJpeg(40, 24))}));
  ASSERT_EQ(jpeg.Count(), 1);
  EXPECT_EQ(jpeg.Items(0).Picture.Width, 40);
  for (uint32_t p : jpeg.Items(0).Picture.Pixels) ASSERT_EQ(p, 0x808080u);
}

// Outside archives (picture files for the tools) the stream's own limits still hold.
TEST(ArchiveBudget, JpegScansAndMemoryAreLimitedForEveryStream) {
  struct Case {
    const char* What;
    Bytes Jpeg;
    std::string Message;
  };
  const Case cases[] = {
      {"64 x 64 with its last scan 150 times", RepeatedScans(64, 64, 0, 0, 150),
       "JPEG error: more than 100 scans"},
      {"8000 x 8000 progressive", RepeatedScans(16, 16, 8000, 8000, 200),
       "JPEG error: needs more than 160 MB of memory"},
  };
  for (const auto& c : cases) {
    TPicture p;
    EXPECT_EQ(ErrorOf<EInvalidGraphic>([&] { DecodeJpeg(c.Jpeg.data(), c.Jpeg.size(), p); }),
              c.Message)
        << c.What;
  }
  Bytes ninetyScans = RepeatedScans(64, 64, 0, 0, 80);
  TPicture p;
  DecodeJpeg(ninetyScans.data(), ninetyScans.size(), p);
  EXPECT_EQ(p.Pixels[64 * 64 - 1], 0x808080u);
}

}  // namespace
