// Small helpers the engine tests share: fixture paths, the text of an expected error and
// little-endian byte builders for hand-made streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Path of a fixture in tests/data.
inline std::string Data(const std::string& name) {
  return std::string(GW_TEST_DATA_DIR) + "/" + name;
}

// The message of the E that f raises, or "(no error)".
template <class E, class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "(no error)";
}

// Appends little-endian numbers, raw text and short strings (a length byte, then the bytes).
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 255);
  b.push_back(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
}
inline void Append(std::vector<uint8_t>& b, const std::string& s) {
  for (char c : s) b.push_back(uint8_t(c));
}
inline void PutStr(std::vector<uint8_t>& b, const std::string& s) {
  b.push_back(uint8_t(s.size()));
  Append(b, s);
}
