// The code page 437 table the terminal and the page compiler share.

#include <gtest/gtest.h>

#include <set>

#include "platform/host/text/code_page_437.h"

namespace platform::host::text {
namespace {

TEST(CodePage437, EveryByteIsAPrintableGlyphAndRoundTrips) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = text::kCodePage437[static_cast<std::size_t>(byte)];
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte << " is a control character";
    if (byte != 0x00 && byte != 0xFF) {
      EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " shares its glyph";
      EXPECT_EQ(text::CodePage437ByteOf(c), byte);
    }
  }
  EXPECT_EQ(text::kCodePage437[0x01], U'\u263A');
  EXPECT_EQ(text::kCodePage437[0x7F], U'\u2302');
  EXPECT_EQ(text::kCodePage437[0xB0], U'\u2591');
  EXPECT_EQ(text::kCodePage437[0xDB], U'\u2588');
  EXPECT_EQ(text::kCodePage437[0xC4], U'\u2500');
  EXPECT_EQ(text::CodePage437ByteOf(U' '), 0x20);
  EXPECT_EQ(text::CodePage437ByteOf(U'\u20AC'), -1);
}

TEST(CodePage437, Utf8Encoding) {
  char out[4];
  EXPECT_EQ(text::EncodeUtf8(U'A', out), 1);
  EXPECT_EQ(text::EncodeUtf8(U'\u00E9', out), 2);
  EXPECT_EQ(std::string(out, 2), "\xC3\xA9");
  EXPECT_EQ(text::EncodeUtf8(U'\u2588', out), 3);
  EXPECT_EQ(std::string(out, 3), "\xE2\x96\x88");
  EXPECT_EQ(text::EncodeUtf8(U'\U0001F600', out), 4);
}

TEST(CodePage437, Utf8DecodingTakesWholeSequencesOnly) {
  for (const char32_t c : {U'A', U'\u00E9', U'\u2588', U'\U0001F600'}) {
    char bytes[4];
    const std::string text(bytes, static_cast<std::size_t>(text::EncodeUtf8(c, bytes)));
    std::size_t at = 0;
    char32_t decoded = 0;
    EXPECT_TRUE(text::DecodeUtf8(text, at, decoded));
    EXPECT_EQ(decoded, c);
    EXPECT_EQ(at, text.size());
  }
  for (const std::string bad : {"\xE2\x96", "\xC3(", "\x80", "\xFF", ""}) {
    std::size_t at = 0;
    char32_t decoded = 0;
    EXPECT_FALSE(text::DecodeUtf8(bad, at, decoded)) << bad;
    EXPECT_EQ(at, 0u);
  }
}

}  // namespace
}  // namespace platform::host::text
