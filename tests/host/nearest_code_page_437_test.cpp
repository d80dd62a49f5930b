// Unicode back to the PC's glyphs for a child's screen drawn in the text mode.

#include <gtest/gtest.h>

#include "platform/host/text/code_page_437.h"
#include "platform/host/text/nearest_code_page_437.h"

namespace platform::host::text {
namespace {

TEST(NearestCodePage437, EveryGlyphOfThePcIsItsOwnByte) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(text::NearestCodePage437Byte(text::kCodePage437[static_cast<std::size_t>(byte)]), byte)
        << "byte " << byte;
  }
}

TEST(NearestCodePage437, EveryBoxDrawingCharacterBecomesALine) {
  for (char32_t c = 0x2500; c < 0x2580; ++c) {
    const std::uint8_t byte = text::NearestCodePage437Byte(c);
    EXPECT_TRUE((byte >= 0xB3 && byte <= 0xDA) || byte == '/' || byte == '\\' || byte == 'X')
        << std::hex << static_cast<unsigned>(c) << " -> " << static_cast<unsigned>(byte);
  }
}

struct NearCase {
  char32_t character;
  std::uint8_t byte;
  const char* why;
};

class NearestGlyph : public testing::TestWithParam<NearCase> {};

TEST_P(NearestGlyph, IsTheByteThatLooksMostLikeIt) {
  EXPECT_EQ(text::NearestCodePage437Byte(GetParam().character), GetParam().byte) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestGlyph,
    testing::Values(NearCase{U'A', 'A', "ASCII"}, NearCase{U'\u00E9', 0x82, "a Latin-1 letter the PC has"},
                    NearCase{U'\u00C0', 'A', "one it has not, without its accent"},
                    NearCase{U'\u0151', 'o', "Latin Extended-A"}, NearCase{U'\u2501', 0xC4, "heavy line as light"},
                    NearCase{U'\u250F', 0xDA, "heavy corner as light"},
                    NearCase{U'\u2521', 0xC3, "mixed heavy and light tee"}, NearCase{U'\u256D', 0xDA, "rounded corner"},
                    NearCase{U'\u2504', 0xC4, "dashed line"}, NearCase{U'\u2574', 0xC4, "half line reaches across"},
                    NearCase{U'\u257D', 0xB3, "light up, heavy down"}, NearCase{U'\u2552', 0xD5, "mixed double"},
                    NearCase{U'\u2573', 'X', "diagonal cross"}, NearCase{U'\u201C', '"', "typographic quote"},
                    NearCase{U'\u2014', '-', "dash"}, NearCase{U'\u2586', 0xDB, "three quarter block"},
                    NearCase{U'\u2583', 0xDC, "three eighths block"}, NearCase{U'\u03B2', 0xE1, "beta as sharp s"},
                    NearCase{U'\uFF21', 'A', "fullwidth letter"}, NearCase{U'\u00A0', 0xFF, "no-break space"},
                    NearCase{U'\u0007', ' ', "control character"}, NearCase{U'\u4E2D', '?', "nothing near"},
                    NearCase{U'\U0001F600', '?', "beyond the basic plane"}),
    [](const testing::TestParamInfo<NearCase>& case_info) { return "U" + std::to_string(case_info.param.character); });

TEST(NearestCodePage437, ALetterAndACombiningAccentAreTheAccentedLetter) {
  struct Case {
    char32_t base, mark;
    std::uint8_t byte;
  };
  for (const Case& c :
       {Case{U'e', 0x0301, 0x82}, Case{U'E', 0x0301, 0x90}, Case{U'a', 0x030A, 0x86}, Case{U'A', 0x030A, 0x8F},
        Case{U'n', 0x0303, 0xA4}, Case{U'c', 0x0327, 0x87}, Case{U'u', 0x0308, 0x81}, Case{U'y', 0x0308, 0x98},
        Case{U'i', 0x0302, 0x8C}, Case{U'O', 0x0301, 'O'},  // the PC has no O acute: the letter alone
        Case{U'x', 0x0301, 'x'},                            // no precomposed form
        Case{U'e', 0, 'e'}}) {                              // no mark
    EXPECT_EQ(text::NearestCodePage437Byte(c.base, c.mark), c.byte)
        << std::hex << static_cast<unsigned>(c.base) << " + " << static_cast<unsigned>(c.mark);
  }
}

}  // namespace
}  // namespace platform::host::text
