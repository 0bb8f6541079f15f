// Manifest parsing and packing for dxg.
#include "Manifest.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/ImageFile.h"
#include "engine/PictureData.h"
#include "engine/Pictures.h"
#include "engine/WaveArchive.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // An all-blank string gives ""; otherwise the text from the first to the last non-blank
  // character is kept.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A '#' starts a comment at the start of a line or after blank space (file names may contain '#').
std::string StripComment(const std::string& s) {
  // "a#b.png" keeps its '#', while "a.png  # note" is cut to "a.png  " and then trimmed by the
  // caller.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) return s.substr(0, i);
  return s;
}

// Holds the manifest's name and the current line number, so every Fail message reads "file:line:
// message". SetLine must be called before each line is checked.
class TParser {
 public:
  TParser(const std::string& fileName) : FFile(fileName) {}
  [[noreturn]] void Fail(const std::string& msg) const {
    throw EManifestError(Format("%s:%d: %s", FFile.c_str(), FLine, msg.c_str()));
  }
  void SetLine(int n) { FLine = n; }

  // Base 0 accepts hexadecimal and octal as well as decimal: "0x20" is 32 and "010" is 8. Trailing
  // characters, empty text and values outside int32 are rejected.
  int32_t Int(const std::string& s) const {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (s.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
      Fail("not a whole number: '" + s + "'");
    return static_cast<int32_t>(v);
  }
  bool Bool(const std::string& s) const {
    if (s == "1" || s == "true") return true;
    if (s == "0" || s == "false") return false;
    // Fail never returns, so no return statement is needed after it.
    Fail("expected 0 or 1, got '" + s + "'");
  }
  // Colour names are tried first through IdentToColor, and then an unsigned number up to
  // 0xFFFFFFFF.
  TColor Color(const std::string& s) const {
    TColor c = 0;
    if (IdentToColor(s, c)) return c;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // strtoull accepts a leading minus and wraps the value, so the sign is rejected explicitly.
    if (s.empty() || *end || errno || v > 0xFFFFFFFFull || s[0] == '-')
      Fail("not a colour (number such as 0x00FF00FF or clBlack .. clWhite): '" + s + "'");
    return static_cast<TColor>(v);
  }

 private:
  std::string FFile;
  int FLine = 0;
};

// Splits on any run of blanks and never yields empty words.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

}  // namespace

// Reads the manifest line by line. The first meaningful line must be the archive line, 'item'
// opens a new entry, and every other key fills the latest item. After the loop, each item is
// checked for a 'file'.
TManifest ReadManifest(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) throw EManifestError("Cannot read manifest \"" + fileName + "\"");
  // File paths are resolved against this folder; for a bare "m.txt" it is empty, and paths stay
  // relative to the working folder.
  std::filesystem::path base = std::filesystem::path(fileName).parent_path();
  TManifest m;
  TParser p(fileName);
  bool haveArchive = false;
  // Cleared at each 'item', so each key may appear once per item; 'item' and 'colortable' are
  // never recorded.
  std::vector<std::string> seen;  // keys of the current item
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    p.SetLine(++lineNo);
    // A byte order mark is stripped only from the first line.
    if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
      raw.erase(0, 3);  // a UTF-8 byte order mark
    std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    size_t sp = line.find_first_of(" \t");
    std::string key = line.substr(0, sp);
    // rest keeps its inner spacing, because item names and file paths use it verbatim: "item big
    // fish" names the item "big fish". args is the same text split into words.
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    std::vector<std::string> args = Words(rest);
    // For example, "pattern 32" fails with "'pattern' takes 2 values".
    auto want = [&](size_t n) {
      if (args.size() != n)
        p.Fail(Format("'%s' takes %zu value%s", key.c_str(), n, n == 1 ? "" : "s"));
    };
    if (!haveArchive) {
      if (key != "archive")
        p.Fail("the manifest must start with 'archive pictures' or 'archive waves'");
      want(1);
      if (args[0] == "pictures")
        m.Waves = false;
      else if (args[0] == "waves")
        m.Waves = true;
      else
        p.Fail("unknown archive kind '" + args[0] + "' (pictures or waves)");
      haveArchive = true;
      continue;
    }
    if (key == "archive") p.Fail("'archive' may appear only once");
    if (key == "item") {
      if (rest.empty()) p.Fail("'item' needs a name");
      if (rest.size() > 255) p.Fail("item name longer than 255 bytes");
      TManifestItem item;
      item.Line = lineNo;
      item.Name = rest;
      m.Items.push_back(item);
      seen.clear();
      continue;
    }
    // 'colortable' applies to the whole archive, so it may come before any item and may repeat;
    // the last value wins.
    if (key == "colortable") {
      if (m.Waves) p.Fail("'colortable' applies to picture archives only");
      want(1);
      m.ColorTable = p.Bool(args[0]);
      continue;
    }
    static const char* const pictureKeys[] = {"class",       "pattern", "skip",
                                              "transparent", "color",   "systemmemory"};
    static const char* const waveKeys[] = {"looped", "maxplaying"};
    // Each key is classified as common, picture-only or wave-only, so a key meant for the other
    // archive kind gets its own message.
    bool known = key == "file";
    bool forPictures = false, forWaves = false;
    for (const char* k : pictureKeys) forPictures |= key == k;
    for (const char* k : waveKeys) forWaves |= key == k;
    known |= forPictures || forWaves;
    if (!known) p.Fail("unknown key '" + key + "'");
    if (forPictures && m.Waves) p.Fail("'" + key + "' applies to picture archives only");
    if (forWaves && !m.Waves) p.Fail("'" + key + "' applies to wave archives only");
    if (m.Items.empty()) p.Fail("'" + key + "' before the first 'item'");
    for (const auto& s : seen)
      if (s == key) p.Fail("'" + key + "' given twice for one item");
    seen.push_back(key);
    TManifestItem& it = m.Items.back();
    if (key == "file") {
      if (rest.empty()) p.Fail("'file' needs a path");
      // If rest is an absolute path, path's operator/ replaces base instead of joining it.
      it.File = (base / rest).string();
    } else if (key == "class") {
      want(1);
      if (args[0] != "TDIB" && args[0] != "TBitmap" && args[0] != "TJPEGImage")
        p.Fail("unknown picture class '" + args[0] + "' (TDIB, TBitmap or TJPEGImage)");
      it.Class = args[0];
    } else if (key == "pattern") {
      want(2);
      it.PatternWidth = p.Int(args[0]);
      it.PatternHeight = p.Int(args[1]);
    } else if (key == "skip") {
      want(2);
      it.SkipWidth = p.Int(args[0]);
      it.SkipHeight = p.Int(args[1]);
    } else if (key == "transparent") {
      want(1);
      it.Transparent = p.Bool(args[0]);
    } else if (key == "color") {
      want(1);
      it.Color = p.Color(args[0]);
    } else if (key == "systemmemory") {
      want(1);
      it.SystemMemory = p.Bool(args[0]);
    } else if (key == "looped") {
      want(1);
      it.Looped = p.Bool(args[0]);
    } else if (key == "maxplaying") {
      want(1);
      // A maxplaying value of 0 is allowed, and 0 is also the item's default.
      it.MaxPlaying = p.Int(args[0]);
      if (it.MaxPlaying < 0) p.Fail("'maxplaying' cannot be negative");
    }
  }
  if (!haveArchive)
    throw EManifestError(fileName +
                         ": empty manifest (expected 'archive pictures' or 'archive waves')");
  // Checked after the whole file is read, with the line set back to the item's own line, so the
  // error points at the 'item' line.
  for (const auto& it : m.Items)
    if (it.File.empty()) {
      p.SetLine(it.Line);
      p.Fail("item '" + it.Name + "' has no 'file'");
    }
  return m;
}

namespace {

std::vector<uint8_t> ReadInput(const TManifestItem& it) {
  // is_regular_file is false both for a missing path and for a folder, so both get this message.
  if (!std::filesystem::is_regular_file(it.File))
    throw EManifestError(Format("item '%s': file not found: %s", it.Name.c_str(), it.File.c_str()));
  return ReadFileBytes(it.File);
}

TPicture LoadPicture(const TManifestItem& it) {
  std::vector<uint8_t> bytes = ReadInput(it);
  try {
    TImageFormat f = DetectImageFormat(bytes.data(), bytes.size());
    // A JPEG is kept as JPEG only when the item asks for TJPEGImage. Any other class, or any other
    // format, is decoded to pixels and rebuilt as the requested class.
    if (f == TImageFormat::Jpeg && it.Class == "TJPEGImage") return MakeJpegPicture(bytes);
    TPicture decoded = DecodeImage(bytes);
    return MakePicture(it.Class, decoded.Width, decoded.Height, decoded.Pixels);
  } catch (const Exception& e) {
    throw EManifestError(
        Format("item '%s': %s: %s", it.Name.c_str(), it.File.c_str(), e.Message().c_str()));
  }
}

}  // namespace

// Items are packed in manifest order. Wave manifests go through the stored-wave writer, and
// picture manifests go through a TPictureCollection.
std::vector<uint8_t> PackManifest(const TManifest& m) {
  std::vector<uint8_t> out;
  if (m.Waves) {
    std::vector<TStoredWave> waves;
    for (const auto& it : m.Items) {
      TStoredWave w;
      w.Name = it.Name;
      w.Looped = it.Looped;
      w.MaxPlayingCount = it.MaxPlaying;
      std::vector<uint8_t> bytes = ReadInput(it);
      try {
        // A file that does not load as a wave fails here, naming the item and its path.
        w.Wave.LoadFromBytes(bytes);
      } catch (const Exception& e) {
        throw EManifestError(
            Format("item '%s': %s: %s", it.Name.c_str(), it.File.c_str(), e.Message().c_str()));
      }
      waves.push_back(std::move(w));
    }
    return WriteWaveArchive(waves);
  }
  TPictureCollection pictures;
  for (const auto& it : m.Items) {
    // Add returns a reference to the new item, which is then filled field by field.
    TPictureCollectionItem& p = pictures.Add();
    p.SetName(it.Name);
    p.Picture = LoadPicture(it);
    p.PatternWidth = it.PatternWidth;
    p.PatternHeight = it.PatternHeight;
    p.SkipWidth = it.SkipWidth;
    p.SkipHeight = it.SkipHeight;
    p.Transparent = it.Transparent;
    p.SetTransparentColor(it.Color);
    p.SystemMemory = it.SystemMemory;
  }
  if (m.ColorTable) {
    // Built only after every item has been added, so the table covers all pictures in the archive.
    pictures.BuildColorTable();
    pictures.HasStoredColorTable = true;
  }
  pictures.SaveToStream(out);
  return out;
}
