#pragma once

// Code page 437 as Unicode: every byte has its PC glyph (00h-1Fh and 7Fh included), so no byte
// of a page or of typed text can reach a terminal as a control character.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::host::text {

// Unicode scalar value shown for each byte. 00h and FFh are blank cells on a VGA: U+0020 and
// U+00A0.
extern const std::array<char32_t, 256> kCodePage437;

// The byte whose glyph is `c`, or -1 when code page 437 has none.
int CodePage437ByteOf(char32_t c);

// Writes the UTF-8 form of `c` to `out` (room for 4 bytes); returns the length.
int EncodeUtf8(char32_t c, char* out);

// Reads the UTF-8 sequence at `text[at]` into `c` and moves `at` past it. False, with `at`
// unchanged, when the sequence is malformed or cut short.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& c);

}  // namespace platform::host::text
