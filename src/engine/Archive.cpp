// Reader and writer of the serialized-object container used by picture and wave archives.
#include "engine/Archive.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Errors.h"

namespace {

// Every structural failure throws this one message, so a caller cannot tell a truncated archive
// from an unknown tag.
const char* const KInvalid = "Invalid stream format";
// Nested lists and collections are legal; a crafted file must not exhaust the stack.
const int KMaxDepth = 32;
// The resource header is examined within this many leading bytes.
const size_t KResHeaderWindow = 79;

// Being noreturn lets value-returning functions such as ReadInt and ArchiveColor end in Fail()
// without a return statement.
[[noreturn]] void Fail() { throw EStreamError(KInvalid); }

// Bounds-checked little-endian cursor over the archive bytes.
class TReader {
 public:
  // The budget is held by reference, so every nested ReadValue and ReadObject of one archive draws
  // on the same shares.
  TReader(const uint8_t* data, size_t size, TArchiveBudget& budget)
      : Budget(budget), FData(data), FSize(size) {}
  TArchiveBudget& Budget;
  void Seek(size_t pos) {
    if (pos > FSize) Fail();
    FPos = pos;
  }
  // Throws at the end instead of returning a sentinel, so the zero-terminated loops below stop on
  // truncated data rather than running past it.
  uint8_t Peek() const {
    if (FPos >= FSize) Fail();
    return FData[FPos];
  }
  uint8_t U8() {
    uint8_t b = Peek();
    ++FPos;
    return b;
  }
  uint16_t U16() {
    Need(2);
    // Low byte first: the bytes 0x30 0x10 give 0x1030, the default ResourceFlags.
    uint16_t v = FData[FPos] | (FData[FPos + 1] << 8);
    FPos += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = uint32_t(FData[FPos]) | uint32_t(FData[FPos + 1]) << 8 |
                 uint32_t(FData[FPos + 2]) << 16 | uint32_t(FData[FPos + 3]) << 24;
    FPos += 4;
    return v;
  }
  void Bytes(size_t n, std::string& out) {
    Need(n);
    out.assign(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
  }
  void Bytes(size_t n, std::vector<uint8_t>& out) {
    Need(n);
    out.assign(FData + FPos, FData + FPos + n);
    FPos += n;
  }
  std::string ShortString() {
    std::string s;
    Bytes(U8(), s);
    return s;
  }

 private:
  // Compared against the bytes left rather than as FPos + n > FSize, so a huge length from U32
  // cannot wrap; FPos never passes FSize, so the subtraction cannot underflow.
  void Need(size_t n) const {
    if (n > FSize - FPos) Fail();
  }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

TArchiveValue ReadValue(TReader& r, int depth);

// Name/value pairs run until a zero byte, which is consumed; a zero name-length byte is therefore
// always read as the end of the list. Each property costs one value on top of what its value
// costs.
std::vector<TArchiveProperty> ReadProperties(TReader& r, int depth) {
  std::vector<TArchiveProperty> props;
  while (r.Peek() != 0) {
    r.Budget.TakeValue();
    TArchiveProperty p;
    p.Name = r.ShortString();
    p.Value = ReadValue(r, depth + 1);
    props.push_back(std::move(p));
  }
  r.U8();
  return props;
}

// Sign-extends by width: Int8 byte 0xFF gives -1 and Int16 0x8000 gives -32768.
int32_t ReadInt(TReader& r, TValueType t) {
  switch (t) {
    case TValueType::Int8:
      return static_cast<int8_t>(r.U8());
    case TValueType::Int16:
      return static_cast<int16_t>(r.U16());
    case TValueType::Int32:
      return static_cast<int32_t>(r.U32());
    default:
      Fail();
  }
}

// The depth check comes before the budget charge, so a list nested too deeply fails with the
// format message, not the budget one.
TArchiveValue ReadValue(TReader& r, int depth) {
  if (depth > KMaxDepth) Fail();
  r.Budget.TakeValue();
  TArchiveValue v;
  uint8_t tag = r.U8();
  // The tag is cast before it is checked; tags with no case (5, 11, 13, above 14) reach the
  // default branch and fail.
  v.Type = static_cast<TValueType>(tag);
  switch (v.Type) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
      break;
    case TValueType::List:
      while (r.Peek() != 0) v.Elements.push_back(ReadValue(r, depth + 1));
      r.U8();
      break;
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
      v.Int = ReadInt(r, v.Type);
      break;
    case TValueType::String:
    case TValueType::Ident:
      v.Str = r.ShortString();
      break;
    case TValueType::Binary:
      r.Bytes(r.U32(), v.Bytes);
      break;
    case TValueType::LString:
      r.Bytes(r.U32(), v.Str);
      break;
    case TValueType::Collection:
      while (r.Peek() != 0) {
        r.Budget.TakeValue();
        TArchiveItem item;
        uint8_t t = r.Peek();
        // An item may begin with an Int8/16/32 tag giving its index; otherwise it must begin with
        // the List tag. The bytes 02 05 01 ... give index 5 and then the properties.
        if (t >= 2 && t <= 4) {
          r.U8();
          item.HasIndex = true;
          item.Index = ReadInt(r, static_cast<TValueType>(t));
        }
        if (r.U8() != static_cast<uint8_t>(TValueType::List)) Fail();
        item.Properties = ReadProperties(r, depth + 1);
        v.Items.push_back(std::move(item));
      }
      r.U8();
      break;
    default:
      Fail();
  }
  return v;
}

// Reads one object's header, properties and children; children are parsed and dropped.
void ReadObject(TReader& r, TArchiveObject* out, int depth) {
  // Children recurse with a null target, so they are parsed into the local copy, checked, charged
  // to the budget and then discarded.
  if (depth > KMaxDepth) Fail();
  r.Budget.TakeValue();
  TArchiveObject local;
  TArchiveObject& o = out ? *out : local;
  uint8_t b = r.Peek();
  // A byte whose high nibble is all ones is taken as the prefix; any other byte is the class
  // name's length.
  if ((b & 0xF0) == 0xF0) {
    r.U8();
    o.HasPrefix = true;
    o.PrefixFlags = b & 0x0F;  // kept for the writer; nothing follows the prefix byte
  }
  o.ClassName = r.ShortString();
  o.ObjectName = r.ShortString();
  o.Properties = ReadProperties(r, depth);
  while (r.Peek() != 0) ReadObject(r, nullptr, depth + 1);
  r.U8();
}

// Appends little-endian bytes in the same layout TReader expects, so WriteArchive output reads
// back through ReadArchive.
class TWriter {
 public:
  std::vector<uint8_t> Out;
  void U8(uint8_t b) { Out.push_back(b); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF);
  }
  // The early return on zero keeps memcpy from being handed a possibly null data pointer of an
  // empty string or vector.
  void Raw(const void* p, size_t n) {
    if (!n) return;
    size_t old = Out.size();
    Out.resize(old + n);
    std::memcpy(Out.data() + old, p, n);
  }
  // The 255-byte cap matches the one length byte; the error message shows only the first 40
  // characters of the name.
  void ShortString(const std::string& s) {
    if (s.size() > 255)
      throw EStreamError("Name too long for an archive: " + s.substr(0, 40) + "...");
    U8(static_cast<uint8_t>(s.size()));
    Raw(s.data(), s.size());
  }
  // Lengths are stored in 32 bits, matching the reader's U32.
  void Length(size_t n) {
    if (n > 0xFFFFFFFFu) throw EStreamError("Value too large for an archive");
    U32(static_cast<uint32_t>(n));
  }
  void Properties(const std::vector<TArchiveProperty>& props) {
    for (const auto& p : props) {
      ShortString(p.Name);
      Value(p.Value);
    }
    U8(0);
  }
  void Value(const TArchiveValue& v) {
    U8(static_cast<uint8_t>(v.Type));
    switch (v.Type) {
      case TValueType::Null:
      case TValueType::False:
      case TValueType::True:
        break;
      case TValueType::List:
        for (const auto& e : v.Elements) Value(e);
        U8(0);
        break;
      case TValueType::Int8:
        U8(static_cast<uint8_t>(v.Int));
        break;
      case TValueType::Int16:
        U16(static_cast<uint16_t>(v.Int));
        break;
      case TValueType::Int32:
        U32(static_cast<uint32_t>(v.Int));
        break;
      case TValueType::String:
      case TValueType::Ident:
        ShortString(v.Str);
        break;
      case TValueType::Binary:
        Length(v.Bytes.size());
        Raw(v.Bytes.data(), v.Bytes.size());
        break;
      case TValueType::LString:
        Length(v.Str.size());
        Raw(v.Str.data(), v.Str.size());
        break;
      case TValueType::Collection:
        for (const auto& item : v.Items) {
          // Item indexes do not keep their stored width: Integer picks the narrowest tag, so index
          // 5 is always written as 02 05.
          if (item.HasIndex) Value(TArchiveValue::Integer(item.Index));
          U8(static_cast<uint8_t>(TValueType::List));
          Properties(item.Properties);
        }
        U8(0);
        break;
    }
  }
};

struct TNamedColor {
  const char* Name;
  TColor Color;
};

// Values are in 0x00BBGGRR order, so clRed is 0x0000FF. clLtGray and clDkGray repeat the values of
// clSilver and clGray, so ColorToIdent returns the earlier names for those two colours.
const TNamedColor KColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},
};

}  // namespace

// Picks the narrowest tag: 127 gives Int8, 200 gives Int16, 40000 gives Int32.
TArchiveValue TArchiveValue::Integer(int32_t v) {
  TArchiveValue r;
  r.Int = v;
  if (v >= -128 && v <= 127)
    r.Type = TValueType::Int8;
  else if (v >= -32768 && v <= 32767)
    r.Type = TValueType::Int16;
  else
    r.Type = TValueType::Int32;
  return r;
}

TArchiveValue TArchiveValue::Boolean(bool v) {
  TArchiveValue r;
  r.Type = v ? TValueType::True : TValueType::False;
  return r;
}

// A 255-byte text stays a String and a 256-byte one becomes an LString, which is the limit of
// TWriter::ShortString.
TArchiveValue TArchiveValue::Text(const std::string& s) {
  TArchiveValue r;
  r.Type = s.size() > 255 ? TValueType::LString : TValueType::String;
  r.Str = s;
  return r;
}

TArchiveValue TArchiveValue::Identifier(const std::string& s) {
  TArchiveValue r;
  r.Type = TValueType::Ident;
  r.Str = s;
  return r;
}

TArchiveValue TArchiveValue::BinaryData(std::vector<uint8_t> bytes) {
  TArchiveValue r;
  r.Type = TValueType::Binary;
  r.Bytes = std::move(bytes);
  return r;
}

const TArchiveProperty* TArchiveItem::Find(const std::string& name) const {
  for (const auto& p : Properties)
    if (p.Name == name) return &p;
  return nullptr;
}

const TArchiveProperty* TArchiveObject::Find(const std::string& name) const {
  for (const auto& p : Properties)
    if (p.Name == name) return &p;
  return nullptr;
}

static std::string Overspent(const char* what, int64_t share) {
  return Format("Archive too large: more than %lld %s", static_cast<long long>(share), what);
}

// The count is decremented before the check, so exactly KValues takes succeed and the next one
// throws.
void TArchiveBudget::TakeValue() {
  if (--FValues < 0) throw EStreamError(Overspent("values", KValues));
}

// The share stays negative after the throw, so any later take on the same budget also fails.
void TArchiveBudget::TakePixels(int64_t pixels) {
  FPixels -= pixels;
  if (FPixels < 0) throw EStreamError(Overspent("picture pixels", KPixels));
}

void TArchiveBudget::TakePieces(int64_t pieces) {
  FPieces -= pieces;
  if (FPieces < 0) throw EStreamError(Overspent("patterns and surfaces", KPieces));
}

// Never throws; the caller checks the result and reports ScansSpentMessage itself.
bool TArchiveBudget::TakeScan(int64_t pixels) {
  FScanPixels -= pixels;
  return FScanPixels >= 0;
}

std::string TArchiveBudget::ScansSpentMessage() {
  return Overspent("pixels of JPEG scans", KScanPixels);
}

TArchiveObject ReadArchive(const uint8_t* data, size_t size, TArchiveBudget& budget) {
  TReader r(data, size, budget);
  TArchiveObject o;
  // Resource header: 0xFF, the 16-bit type 10, a zero-terminated name, flags and a size.
  if (size < 3 || data[0] != 0xFF || data[1] != 10 || data[2] != 0) Fail();
  // Limits the search to the first 79 bytes, so a name longer than 75 bytes fails; a file shorter
  // than 79 bytes is searched whole.
  size_t window = std::min(size, KResHeaderWindow);
  const void* nul = std::memchr(data + 3, 0, window - 3);
  if (!nul) Fail();
  size_t nameLen = static_cast<const uint8_t*>(nul) - (data + 3);
  o.ResourceName.assign(reinterpret_cast<const char*>(data + 3), nameLen);
  r.Seek(3 + nameLen + 1);
  o.ResourceFlags = r.U16();
  // Skips the name, its zero byte, the two flag bytes and the 32-bit body size, which is never
  // checked: with the name "ABC", the flags are at offset 7 and the signature at offset 13.
  r.Seek(nameLen + 10);
  std::string sig;
  r.Bytes(4, sig);
  if (sig != "TPF0") Fail();
  ReadObject(r, &o, 0);
  return o;
}

// The body is built first because its length has to be written into the header ahead of it.
std::vector<uint8_t> WriteArchive(const TArchiveObject& object) {
  TWriter body;
  body.Raw("TPF0", 4);
  if (object.HasPrefix) body.U8(0xF0 | (object.PrefixFlags & 0x0F));
  body.ShortString(object.ClassName);
  body.ShortString(object.ObjectName);
  body.Properties(object.Properties);
  body.U8(0);  // no child objects

  TWriter out;
  out.U8(0xFF);
  out.U16(10);
  // A name of at most 69 bytes keeps the header, including the size field, within the reader's
  // 79-byte window (3 + 69 + 1 + 2 + 4 = 79).
  if (object.ResourceName.size() > KResHeaderWindow - 10 ||
      object.ResourceName.find('\0') != std::string::npos)
    throw EStreamError("Invalid resource name: " + object.ResourceName);
  out.Raw(object.ResourceName.data(), object.ResourceName.size());
  out.U8(0);
  out.U16(object.ResourceFlags);
  out.Length(body.Out.size());
  out.Raw(body.Out.data(), body.Out.size());
  return std::move(out.Out);
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName) {
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f)
    throw EFOpenError(
        Format("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // errno is saved before fclose, which may change it.
  bool bad = std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (bad)
    throw EFOpenError(Format("Cannot read file \"%s\". %s", fileName.c_str(), std::strerror(err)));
  return bytes;
}

// The comparison ignores case, so "CLRED" and "clred" both match clRed.
bool IdentToColor(const std::string& ident, TColor& color) {
  for (const auto& c : KColors)
    if (strcasecmp(c.Name, ident.c_str()) == 0) {
      color = c.Color;
      return true;
    }
  return false;
}

std::string ColorToIdent(TColor color) {
  for (const auto& c : KColors)
    if (c.Color == color) return c.Name;
  return "";
}

int32_t ArchiveInt(const TArchiveValue& v) {
  if (!v.IsInt()) Fail();
  return v.Int;
}

bool ArchiveBool(const TArchiveValue& v) {
  if (!v.IsBool()) Fail();
  return v.Type == TValueType::True;
}

std::string ArchiveText(const TArchiveValue& v) {
  // Accepts identifiers as well as short and long strings.
  if (!v.IsText() && v.Type != TValueType::Ident) Fail();
  return v.Str;
}

// A stored integer is taken as the raw colour without a range check; an identifier must name one
// of the table's colours.
TColor ArchiveColor(const TArchiveValue& v) {
  if (v.IsInt()) return static_cast<TColor>(v.Int);
  TColor c = 0;
  if (v.Type == TValueType::Ident && IdentToColor(v.Str, c)) return c;
  Fail();
}

const std::vector<uint8_t>& ArchiveBinary(const TArchiveValue& v) {
  if (v.Type != TValueType::Binary) Fail();
  return v.Bytes;
}
