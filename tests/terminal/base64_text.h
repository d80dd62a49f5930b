#pragma once

// Base64 as the graphics protocols carry it, read back for the tests; a character outside the
// alphabet fails the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::host::display::terminal::graphics {

inline std::vector<unsigned char> FromBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> bytes;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t digit = alphabet.find(c);
    EXPECT_NE(digit, std::string::npos) << "not base64: " << c;
    value = value << 6 | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>(value >> bits & 0xFF));
    }
  }
  return bytes;
}

}  // namespace platform::host::display::terminal::graphics
