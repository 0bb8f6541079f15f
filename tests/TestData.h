// Small helpers the engine tests share: fixture paths and the text of an expected error.
#pragma once

#include <string>

// Path of a fixture in tests/data.
inline std::string Data(const std::string& name) { return std::string(GW_TEST_DATA_DIR) + "/" + name; }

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
