// The upload message: building and splitting it, and its letter encoding both ways.
#include "scores/UploadCodec.h"

#include <array>

namespace {

// Letter -> its index in UploadAlphabet, or -1.
constexpr std::array<int8_t, 256> MakeLetterIndex() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (size_t i = 0; i < UploadAlphabet.size(); ++i)
    t[static_cast<unsigned char>(UploadAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> LetterIndex = MakeLetterIndex();

// The zero bits EncodeUpload puts in front of a message of n bytes.
unsigned LeadingBits(size_t n) { return static_cast<unsigned>((5 - (n * 8) % 5) % 5); }

}  // namespace

std::string EncodeUpload(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 8 / 5 + 1);
  // Leading zero bits only pad the front, so starting the accumulator with them costs nothing.
  unsigned pending = LeadingBits(bytes.size());
  uint32_t acc = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    pending += 8;
    while (pending >= 5) {
      pending -= 5;
      out += UploadAlphabet[(acc >> pending) & 31];
    }
    acc &= (1u << pending) - 1;
  }
  return out;
}

std::optional<std::string> DecodeUpload(std::string_view text) {
  const size_t bits = text.size() * 5;
  const size_t n = bits / 8;
  const unsigned lead = LeadingBits(n);
  if (n * 8 + lead != bits)
    return std::nullopt;  // no message of any length gives this many letters
  std::string out;
  out.reserve(n);
  uint32_t acc = 0;
  unsigned pending = 0;
  bool first = true;
  for (char c : text) {
    const int v = LetterIndex[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    acc = (acc << 5) | static_cast<uint32_t>(v);
    pending += 5;
    if (first) {
      // The padding bits lead the first letter; an encoder never sets them.
      if ((acc >> (5 - lead)) != 0) return std::nullopt;
      pending -= lead;
      acc &= (1u << pending) - 1;
      first = false;
    }
    if (pending >= 8) {
      pending -= 8;
      out += static_cast<char>((acc >> pending) & 0xFF);
      acc &= (1u << pending) - 1;
    }
  }
  return out;
}

std::string ParseToken(std::string_view reply) {
  std::string_view rest = reply, p;
  for (int cut = 0; cut < 5; ++cut) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
      p = {};
    } else {
      p = rest.substr(0, bar);
      rest = rest.substr(bar + 1);
    }
  }
  return std::string(p);
}

std::string BuildUploadMessage(std::string_view name, uint32_t plainScore, char key,
                               std::string_view p, std::string_view extraText) {
  std::string m = "type=0";
  m += "|name=";
  m += name;
  m += "|score=" + std::to_string(plainScore);
  m += "|key=";
  m += key;
  m += "|p=";
  m += p;
  m += "|add=";
  m += extraText;
  m += "|z=";
  while (m.size() % 5 != 0) m += '0';
  return m;
}

std::optional<TUploadFields> SplitUploadMessage(std::string_view message) {
  static constexpr std::string_view Names[] = {
      "type=", "name=", "score=", "key=", "p=", "add=", "z="};
  TUploadFields f;
  std::string* values[] = {&f.Type, &f.Name, &f.Score, &f.Key, &f.P, &f.Add, &f.Z};
  std::string_view rest = message;
  for (size_t i = 0; i < std::size(Names); ++i) {
    const size_t bar = rest.find('|');
    const bool last = i + 1 == std::size(Names);
    // Every field but the last ends at a "|"; the last runs to the end and holds none.
    if (last != (bar == std::string_view::npos)) return std::nullopt;
    std::string_view field = rest.substr(0, bar);
    if (field.substr(0, Names[i].size()) != Names[i]) return std::nullopt;
    *values[i] = std::string(field.substr(Names[i].size()));
    if (!last) rest = rest.substr(bar + 1);
  }
  return f;
}
