// The serialized-object container of .dxg archives: a resource header, "TPF0" and one object
// tree of named, tagged property values. A generic reader and writer; the collections map it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

// Leading tag byte of every stored value.
enum class TValueType : uint8_t {
  Null = 0,
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
  Binary = 10,
  LString = 12,
  Collection = 14,
};

struct TArchiveItem;

// A decoded value. Integers keep the width they were stored with so a rewrite is byte-identical.
struct TArchiveValue {
  TValueType Type = TValueType::Null;
  int32_t Int = 0;                      // Int8/16/32
  std::string Str;                      // String, Ident, LString
  std::vector<uint8_t> Bytes;           // Binary
  std::vector<TArchiveValue> Elements;  // List
  std::vector<TArchiveItem> Items;      // Collection

  bool IsInt() const {
    return Type == TValueType::Int8 || Type == TValueType::Int16 || Type == TValueType::Int32;
  }
  bool IsBool() const { return Type == TValueType::False || Type == TValueType::True; }
  bool IsText() const { return Type == TValueType::String || Type == TValueType::LString; }

  static TArchiveValue Integer(int32_t v);  // smallest tag that holds v
  static TArchiveValue Boolean(bool v);
  static TArchiveValue Text(const std::string& s);  // short string, long string past 255 bytes
  static TArchiveValue Identifier(const std::string& s);
  static TArchiveValue BinaryData(std::vector<uint8_t> bytes);
};

struct TArchiveProperty {
  std::string Name;  // a nested property is named by its dotted path ("Picture.Data")
  TArchiveValue Value;
};

// One collection element: an optional stored index and a property list.
struct TArchiveItem {
  bool HasIndex = false;
  int32_t Index = 0;
  std::vector<TArchiveProperty> Properties;
  const TArchiveProperty* Find(const std::string& name) const;
};

// The stored root object (child objects are read past and dropped).
struct TArchiveObject {
  std::string ResourceName;  // the resource header's name
  uint16_t ResourceFlags = 0x1030;
  bool HasPrefix = false;
  uint8_t PrefixFlags = 0;
  std::string ClassName;
  std::string ObjectName;
  std::vector<TArchiveProperty> Properties;
  const TArchiveProperty* Find(const std::string& name) const;
};

// What reading one archive may cost. An archive is outside data: a few hundred bytes can claim
// pictures of any size, millions of values or endless JPEG scans, so each reader charges what it
// is about to build here first and stops with an EStreamError once a share is spent. The shares
// leave wide room over real archives (ours hold at most 3.6 Mpixel, 400 values and 200 pieces).
class TArchiveBudget {
 public:
  static constexpr int64_t KValues = 100000;            // values, properties, items and objects
  static constexpr int64_t KPixels = int64_t(1) << 24;  // decoded picture pixels (64 MB)
  static constexpr int64_t KScanPixels = 16 * KPixels;  // JPEG scans, each at its picture's size
  static constexpr int64_t KPieces = int64_t(1) << 18;  // patterns and surfaces of the pictures

  void TakeValue();
  void TakePixels(int64_t pixels);
  void TakePieces(int64_t pieces);
  // For callers that must not throw (libjpeg's callbacks): false once the scans are spent.
  bool TakeScan(int64_t pixels);
  static std::string ScansSpentMessage();

 private:
  int64_t FValues = KValues, FPixels = KPixels, FScanPixels = KScanPixels, FPieces = KPieces;
};

// Parses a whole archive. Any structural fault, truncation or length past the end raises
// EStreamError "Invalid stream format"; more values than the budget allows, its own EStreamError.
TArchiveObject ReadArchive(const uint8_t* data, size_t size, TArchiveBudget& budget);
inline TArchiveObject ReadArchive(const uint8_t* data, size_t size) {
  TArchiveBudget budget;
  return ReadArchive(data, size, budget);
}
inline TArchiveObject ReadArchive(const std::vector<uint8_t>& bytes, TArchiveBudget& budget) {
  return ReadArchive(bytes.data(), bytes.size(), budget);
}
inline TArchiveObject ReadArchive(const std::vector<uint8_t>& bytes) {
  return ReadArchive(bytes.data(), bytes.size());
}

// Serializes an object with its resource header; the inverse of ReadArchive.
std::vector<uint8_t> WriteArchive(const TArchiveObject& object);

// Reads a whole file into memory; raises EFOpenError when it cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::string& fileName);

// Colour identifiers of archives ("clBlack" .. "clWhite"); false when the name is unknown.
bool IdentToColor(const std::string& ident, TColor& color);
// The identifier of a colour with a name, or an empty string.
std::string ColorToIdent(TColor color);

// Helpers that map a property value to a field, raising EStreamError on a type mismatch.
int32_t ArchiveInt(const TArchiveValue& v);
bool ArchiveBool(const TArchiveValue& v);
std::string ArchiveText(const TArchiveValue& v);
TColor ArchiveColor(const TArchiveValue& v);
const std::vector<uint8_t>& ArchiveBinary(const TArchiveValue& v);
