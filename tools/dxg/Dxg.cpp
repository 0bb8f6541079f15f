// dxg: the archive tool. Packs picture and wave archives from a manifest, lists their items as
// JSON lines, looks names up the way the game does and unpacks every item to plain files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Manifest.h"
#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/ImageFile.h"
#include "engine/NameIndex.h"
#include "engine/Pictures.h"
#include "engine/WaveArchive.h"

namespace {

// Printed on stderr when the command is unknown or has the wrong number of arguments.
const char* const KUsage =
    "usage: dxg list FILE           one JSON line per item (names in UTF-8)\n"
    "       dxg find FILE NAME      the index the game's lookup returns\n"
    "       dxg export FILE DIR     every picture as DIR/NNN.ppm, every wave as DIR/NNN.wav\n"
    "       dxg pack MANIFEST OUT   write an archive described by a manifest\n";

// A JSON string of archive text (Windows-1252): UTF-8, with quotes, backslashes and control
// characters (C0, DEL and C1) escaped.
std::string Json(const std::string& s) {
  // Each byte is first mapped from Windows-1252 to a code point and then escaped or written as
  // UTF-8, so byte 0x80 (the euro sign, U+20AC) becomes three UTF-8 bytes.
  std::string r = "\"";
  for (unsigned char c : s) {
    uint32_t cp = Windows1252ToUnicode(c);
    switch (cp) {
      case '"':
        r += "\\\"";
        break;
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '\t':
        r += "\\t";
        break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
          r += Format("\\u%04x", cp);
        else
          AppendUtf8(r, cp);
    }
  }
  return r + "\"";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// Wave archives are told from picture archives by the properties their items carry.
bool IsWaveArchive(const std::vector<uint8_t>& bytes) {
  // The whole archive is parsed, and the items of its "List" property are scanned. The first
  // property name that belongs to only one kind decides the result.
  TArchiveObject root = ReadArchive(bytes);
  for (const auto& prop : root.Properties) {
    if (prop.Name != "List") continue;
    for (const auto& item : prop.Value.Items)
      for (const auto& p : item.Properties) {
        if (p.Name == "Wave.WAVE" || p.Name == "Looped" || p.Name == "MaxPlayingCount") return true;
        // rfind(x, 0) == 0 is a prefix test, so names such as PatternWidth, SkipHeight and
        // TransparentColor all mark a picture archive.
        if (p.Name == "Picture.Data" || p.Name.rfind("Pattern", 0) == 0 ||
            p.Name.rfind("Skip", 0) == 0 || p.Name.rfind("Transparent", 0) == 0 ||
            p.Name == "SystemMemory")
          return false;
      }
  }
  // Used only when no item carries a deciding property, for example when the list is empty.
  return root.ClassName == "TDXWaveList";
}

// Wave archives are read with the stored-form reader so the tool needs no sound device.
int ListWaves(const std::vector<uint8_t>& bytes) {
  // formatBytes and dataBytes are the byte sizes of the stored format block and the sample data.
  std::vector<TStoredWave> waves = ReadWaveArchive(bytes);
  for (size_t i = 0; i < waves.size(); ++i) {
    const TStoredWave& w = waves[i];
    std::printf(
        "{\"index\":%zu,\"name\":%s,\"class\":\"wave\",\"formatBytes\":%zu,\"dataBytes\":%zu,"
        "\"looped\":%s,\"maxPlayingCount\":%d}\n",
        i, Json(w.Name).c_str(), w.Wave.Format.size(), w.Wave.Data->size(), Bool(w.Looped),
        w.MaxPlayingCount);
  }
  return 0;
}

// The lookup of the wave list: names linked in load order, so the most recent of equal names wins.
int FindWave(const std::vector<uint8_t>& bytes, const std::string& name) {
  std::vector<TStoredWave> waves = ReadWaveArchive(bytes);
  TNameIndex<TStoredWave> index;
  // The index keeps pointers into waves. This is sound only because the vector is not resized
  // after this loop.
  for (auto& w : waves) index.Link(&w, w.Name);
  const TStoredWave* found =
      index.Find(name, [](const TStoredWave& w) -> const std::string& { return w.Name; });
  // A missing name throws, so main prints the message and exits with 1 instead of printing an
  // index.
  if (!found) throw EWaveCollectionError(Format("Wave '%s' not found", name.c_str()));
  // Pointer subtraction turns the found element back into its position in the archive.
  std::printf("%d\n", static_cast<int>(found - waves.data()));
  return 0;
}

int ExportWaves(const std::vector<uint8_t>& bytes, const std::string& dir) {
  std::vector<TStoredWave> waves = ReadWaveArchive(bytes);
  // create_directories also makes missing parent folders and does nothing if dir already exists.
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < waves.size(); ++i)
    WriteFileBytes(Format("%s/%03zu.wav", dir.c_str(), i), waves[i].Wave.SaveToBytes());
  return 0;
}

int List(const std::string& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  // Each command reads the file once and then picks the wave or picture path, based on the
  // properties found by IsWaveArchive.
  if (IsWaveArchive(bytes)) return ListWaves(bytes);
  TPictureCollection pictures;
  pictures.LoadFromStream(bytes);
  for (int i = 0; i < pictures.Count(); ++i) {
    TPictureCollectionItem& p = pictures.Items(i);
    std::printf(
        "{\"index\":%d,\"name\":%s,\"class\":%s,\"width\":%d,\"height\":%d,\"patternWidth\":%d,"
        "\"patternHeight\":%d,\"skipWidth\":%d,\"skipHeight\":%d,\"patternCount\":%d,"
        "\"transparent\":%s,\"transparentColor\":%u,\"systemMemory\":%s,\"pictureWidth\":%d,"
        "\"pictureHeight\":%d,\"bitCount\":%d}\n",
        i, Json(p.Name()).c_str(), Json(p.Picture.ClassName).c_str(), p.Width(), p.Height(),
        p.PatternWidth, p.PatternHeight, p.SkipWidth, p.SkipHeight, p.PatternCount(),
        Bool(p.Transparent), p.TransparentColor(), Bool(p.SystemMemory), p.Picture.Width,
        p.Picture.Height, p.Picture.BitCount);
  }
  return 0;
}

int Find(const std::string& file, const std::string& name) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  if (IsWaveArchive(bytes)) return FindWave(bytes, name);
  TPictureCollection pictures;
  pictures.LoadFromStream(bytes);
  // The number printed is whatever Index() of the lookup result returns.
  std::printf("%d\n", pictures.Find(name).Index());
  return 0;
}

int Export(const std::string& file, const std::string& dir) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  if (IsWaveArchive(bytes)) return ExportWaves(bytes, dir);
  TPictureCollection pictures;
  pictures.LoadFromStream(bytes);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < pictures.Count(); ++i) {
    const TPicture& pic = pictures.Items(i).Picture;
    // An item without a picture is skipped with a warning. The remaining file names keep their
    // item indices, so the numbering has a gap.
    if (pic.Empty()) {
      std::fprintf(stderr, "dxg: item %d (%s) has no picture; nothing written\n", i,
                   pictures.Items(i).Name().c_str());
      continue;
    }
    WritePpm(Format("%s/%03d.ppm", dir.c_str(), i), pic.Width, pic.Height, pic.Pixels.data());
  }
  return 0;
}

int Pack(const std::string& manifest, const std::string& out) {
  TManifest m = ReadManifest(manifest);
  // Manifest mistakes arrive as EManifestError and are reported by main like any other exception.
  WriteFileBytes(out, PackManifest(m));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments cmd is empty, so no command matches and the usage text is printed.
  std::string cmd = argc > 1 ? argv[1] : "";
  try {
    // Each command needs an exact argument count; a wrong count falls through to the usage text
    // with exit code 2.
    if (cmd == "list" && argc == 3) return List(argv[2]);
    if (cmd == "find" && argc == 4) return Find(argv[2], argv[3]);
    if (cmd == "export" && argc == 4) return Export(argv[2], argv[3]);
    if (cmd == "pack" && argc == 4) return Pack(argv[2], argv[3]);
  } catch (const std::exception& e) {
    // Flushing stdout first keeps JSON lines that were already printed ahead of the error message
    // when both streams go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fputs(KUsage, stderr);
  return 2;
}
