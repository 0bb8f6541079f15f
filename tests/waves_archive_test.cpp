// Wave recordings and wave archives: RIFF parsing, saving, loading and lookup by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/Archive.h"
#include "TestData.h"
#include "engine/Errors.h"
#include "engine/Waves.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends one RIFF chunk: the four-letter id, the body's length through Put32 (the pad byte is
// never counted), the body, and, when pad is set and the length is odd, one zero byte so that the
// next chunk starts at an even offset.
void Chunk(Bytes& b, const char* id, const Bytes& body, bool pad) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
  Put32(b, uint32_t(body.size()));
  for (uint8_t x : body) b.push_back(x);
  if (pad && (body.size() & 1)) b.push_back(0);
}
// The twelve-byte RIFF header with its size field left at zero; every file built from it keeps
// that zero, so loading must not depend on it.
Bytes Riff() { return {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}; }

const Bytes KFmt = {1,    0,    1, 0, 0x11, 0x2B, 0, 0,
                    0x11, 0x2B, 0, 0, 1,    0,    8, 0};  // 8-bit mono 11025 Hz

TEST(Wave, RealFilesLoadAndSaveBackUnchanged) {
  for (const char* name : {"percussion-10.wav", "cembalo-3.wav"}) {
    Bytes file = ReadFileBytes(Data(name));
    TWave w;
    w.LoadFromBytes(file);
    EXPECT_EQ(w.Format.size(), 16u) << name;
    // The sample files use the usual 44-byte layout: 12 for the header, 8 + 16 for the fmt chunk
    // and 8 for the data chunk's header, so everything after that is samples.
    EXPECT_EQ(w.Data->size(), file.size() - 44) << name;
    EXPECT_EQ(w.SaveToBytes(), file) << name;
  }
}

TEST(Wave, OddChunksWithAndWithoutTheirPadByte) {
  const Bytes samples = {10, 20, 30, 40, 50};
  struct Case {
    const char* What;
    Bytes File;
  };
  std::vector<Case> cases;
  {
    Bytes b = Riff();  // the standard layout: an odd LIST chunk padded, then the samples
    Chunk(b, "fmt ", KFmt, true);
    Chunk(b, "LIST", {'a', 'b', 'c'}, true);
    Chunk(b, "data", samples, true);
    cases.push_back({"padded", b});
  }
  {
    Bytes b = Riff();  // a writer that leaves pad bytes out
    Chunk(b, "fmt ", KFmt, false);
    Chunk(b, "LIST", {'a', 'b', 'c'}, false);
    Chunk(b, "data", samples, false);
    cases.push_back({"unpadded", b});
  }
  {
    Bytes b = Riff();  // the final pad byte missing, then nothing
    Chunk(b, "fmt ", KFmt, true);
    Chunk(b, "data", samples, false);
    cases.push_back({"no final pad", b});
  }
  {
    Bytes b = Riff();  // an end marker of four zero bytes stops reading
    Chunk(b, "fmt ", KFmt, true);
    Chunk(b, "data", samples, true);
    // Eight zero bytes read as a chunk with id and size both zero; the one-byte data chunk after
    // them must be ignored, so Data still equals samples.
    b.insert(b.end(), 8, 0);
    Chunk(b, "data", {1}, true);
    cases.push_back({"end marker", b});
  }
  for (const auto& c : cases) {
    TWave w;
    w.LoadFromBytes(c.File);
    EXPECT_EQ(w.Format, KFmt) << c.What;
    EXPECT_EQ(*w.Data, samples) << c.What;
  }
  {
    // Without pad bytes, a chunk whose size has a printable low byte must not pass for a pad.
    const Bytes longer(52, 7);
    // The 52 bytes of 7 follow an unpadded three-byte LIST chunk and must all be read; none may be
    // skipped as a pad.
    Bytes b = Riff();
    Chunk(b, "fmt ", KFmt, false);
    Chunk(b, "LIST", {'a', 'b', 'c'}, false);
    Chunk(b, "data", longer, false);
    TWave w;
    w.LoadFromBytes(b);
    EXPECT_EQ(*w.Data, longer);
  }
  // Saving pads the odd data chunk, so the file is a valid RIFF again.
  TWave w;
  // cases[1] is the unpadded file, whose five-byte data chunk is odd.
  w.LoadFromBytes(cases[1].File);
  Bytes saved = w.SaveToBytes();
  // 12 + 24 + 13 + 1 = 50 bytes: only the fmt and data chunks are written back, the LIST chunk is
  // dropped and the data gets its pad byte.
  EXPECT_EQ(saved.size(), 12u + 8 + 16 + 8 + 5 + 1);
  // The low two bytes of the RIFF size field hold the file length minus the 8 bytes of id and
  // size, here 42.
  EXPECT_EQ(saved[4] | saved[5] << 8, int(saved.size() - 8));
}

TEST(Wave, BrokenRecordingsAreInvalid) {
  Bytes good = Riff();
  Chunk(good, "fmt ", KFmt, true);
  Chunk(good, "data", {1, 2, 3, 4}, true);
  struct Case {
    const char* What;
    Bytes File;
  };
  std::vector<Case> cases = {
      {"short", {'R', 'I', 'F', 'F'}},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"not WAVE", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}},
  };
  Bytes past = good;
  // good is 48 bytes and its data chunk starts at 36, so index 40 is the low byte of the data
  // size: it becomes 255 while only four bytes follow.
  past[past.size() - 8] = 0xFF;  // data size far past the end
  cases.push_back({"length past the end", past});
  for (const auto& c : cases) {
    TWave w;
    EXPECT_EQ(ErrorOf<EWaveError>([&] { w.LoadFromBytes(c.File); }), "Wave is invalid") << c.What;
  }
  // Each shorter prefix must either load or raise EWaveError; any other exception fails the test.
  for (size_t n = 1; n < good.size(); ++n) {
    TWave w;
    try {
      w.LoadFromBytes(Bytes(good.begin(), good.begin() + n));
    } catch (const EWaveError&) {
    }
  }
}

Bytes Save(const TWaveCollection& c) {
  Bytes b;
  c.SaveToStream(b);
  return b;
}

TEST(WaveArchive, SavedCollectionsLoadBackAndFindFollowsTheNamingRule) {
  TWaveCollection c;
  const char* names[] = {"Beep", "BEEP", "Aaaa"};
  for (int i = 0; i < 3; ++i) {
    // Items 0 and 1 differ only in case, which is what the lookups below depend on.
    TWaveCollectionItem& it = c.Add();
    it.SetName(names[i]);
    it.Wave.LoadFromBytes(ReadFileBytes(Data(i == 2 ? "cembalo-3.wav" : "percussion-10.wav")));
  }
  c.Items(0).SetLooped(true);
  c.Items(2).SetMaxPlayingCount(3);
  Bytes bytes = Save(c);

  TWaveCollection d;
  d.LoadFromStream(bytes);
  ASSERT_EQ(d.Count(), 3);
  // Saving the loaded copy must give the same bytes, so the format loses nothing between a load
  // and a save.
  EXPECT_EQ(Save(d), bytes);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.Items(i).Name(), names[i]);
    EXPECT_EQ(d.Items(i).Looped(), c.Items(i).Looped());
    EXPECT_EQ(d.Items(i).MaxPlayingCount(), c.Items(i).MaxPlayingCount());
    EXPECT_EQ(d.Items(i).Wave.Format, c.Items(i).Wave.Format);
    EXPECT_EQ(*d.Items(i).Wave.Data, *c.Items(i).Wave.Data);
    // Volume and Pan are never set here and come back as zero.
    EXPECT_EQ(d.Items(i).Volume(), 0);
    EXPECT_EQ(d.Items(i).Pan, 0);
  }
  // IndexOf ignores case ("aAaA" finds "Aaaa"); with two names that differ only in case, these
  // checks pin which item Find returns.
  EXPECT_EQ(&d.Find("beep"), &d.Items(1));
  EXPECT_EQ(d.IndexOf("aAaA"), 2);
  EXPECT_EQ(d.IndexOf("Over"), -1);
  EXPECT_EQ(ErrorOf<EWaveCollectionError>([&] { d.Find("Ham1"); }), "Wave 'Ham1' not found");
  d.Items(0).SetName("beep");
  EXPECT_EQ(&d.Find("BEEP"), &d.Items(0));
}

TEST(WaveArchive, TruncatedOrBrokenArchivesRaiseAndLeaveTheListEmpty) {
  TWaveCollection c;
  TWaveCollectionItem& it = c.Add();
  it.SetName("Die");
  it.Wave.LoadFromBytes(ReadFileBytes(Data("percussion-10.wav")));
  Bytes bytes = Save(c);

  TArchiveObject root = ReadArchive(bytes);
  // The archive stays well-formed; only the first byte of the first item's wave data changes, so
  // the failure comes from the wave parser.
  for (auto& p : root.Properties[0].Value.Items[0].Properties)
    if (p.Name == "Wave.WAVE") p.Value.Bytes[0] = 'X';
  TWaveCollection d;
  EXPECT_EQ(ErrorOf<EWaveError>([&] { d.LoadFromStream(WriteArchive(root)); }), "Wave is invalid");
  // A failed load leaves the collection empty, not half-filled.
  EXPECT_EQ(d.Count(), 0);

  int raised = 0;
  // Every prefix, the empty one included, must raise and must clear the item named Old that was
  // already in the list.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TWaveCollection e;
    e.Add().SetName("Old");
    try {
      e.LoadFromStream(Bytes(bytes.begin(), bytes.begin() + n));
    } catch (const Exception&) {
      ++raised;
      EXPECT_EQ(e.Count(), 0);
    }
  }
  EXPECT_EQ(raised, int(bytes.size()));
  EXPECT_THROW(d.LoadFromFile(testing::TempDir() + "/missing.dxg"), EFOpenError);
}

}  // namespace
