#include "tools/page_compiler/page_source.h"

#include <algorithm>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/host/text/code_page_437.h"
#include "platform/machine/text_mode.h"

namespace tools::page_compiler {
namespace {

constexpr int kLayerCount = 5;
constexpr int kRequiredLayerCount = 4;  // [art] may be left out
constexpr std::array<std::string_view, kLayerCount> kLayerMarkers = {"[glyphs]", "[foreground]", "[background]",
                                                                     "[blink]", "[art]"};

enum Layer { kGlyphs = 0, kForeground = 1, kBackground = 2, kBlink = 3, kArt = 4 };

// One decoded character of a line and the column it starts in.
struct Character {
  char32_t value;
  int column;
};

// Decodes UTF-8; a malformed sequence ends the line with an error at its column.
std::vector<Character> DecodeLine(std::string_view line, int line_number, std::vector<PageSourceError>& errors) {
  std::vector<Character> characters;
  std::size_t at = 0;
  int column = 1;
  while (at < line.size()) {
    char32_t value = 0;
    if (!platform::host::text::DecodeUtf8(line, at, value)) {
      errors.push_back({line_number, column, "malformed UTF-8"});
      return characters;
    }
    characters.push_back({value, column});
    ++column;
  }
  return characters;
}

std::string Describe(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "U+";
  for (int shift = (c > 0xFFFF ? 20 : 12); shift >= 0; shift -= 4) text += kHex[(c >> shift) & 0xF];
  if (c >= 0x20 && c != 0x7F) {
    char utf8[4];
    const int length = platform::host::text::EncodeUtf8(c, utf8);
    text += " '";
    text.append(utf8, static_cast<std::size_t>(length));
    text += "'";
  }
  return text;
}

std::optional<int> HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  return std::nullopt;
}

// Puts one cell of `layer` into the image or the art, or reports why it cannot.
void StoreCell(Layer layer, const Character& cell, int line_number, std::uint8_t& character, std::uint8_t& attribute,
               char32_t& art, std::vector<PageSourceError>& errors) {
  switch (layer) {
    case kGlyphs: {
      const int byte = platform::host::text::CodePage437ByteOf(cell.value);
      if (byte < 0) {
        errors.push_back({line_number, cell.column, Describe(cell.value) + " is not in code page 437"});
      } else {
        character = static_cast<std::uint8_t>(byte);
      }
      return;
    }
    case kForeground: {
      const auto value = HexDigitValue(cell.value);
      if (!value) {
        errors.push_back(
            {line_number, cell.column, "foreground colour must be a hex digit 0-F, not " + Describe(cell.value)});
      } else {
        attribute = static_cast<std::uint8_t>((attribute & 0xF0) | *value);
      }
      return;
    }
    case kBackground: {
      const auto value = HexDigitValue(cell.value);
      if (!value || *value > 7) {
        errors.push_back(
            {line_number, cell.column, "background colour must be a digit 0-7, not " + Describe(cell.value)});
      } else {
        attribute = static_cast<std::uint8_t>((attribute & 0x8F) | (*value << 4));
      }
      return;
    }
    case kBlink:
      if (cell.value == U'*') {
        attribute = static_cast<std::uint8_t>(attribute | 0x80);
      } else if (cell.value != U' ') {
        errors.push_back({line_number, cell.column, "blink must be ' ' or '*', not " + Describe(cell.value)});
      }
      return;
    case kArt:
      // Read aloud and written to transcripts: no control character.
      if (cell.value < 0x20 || (cell.value >= 0x7F && cell.value < 0xA0)) {
        errors.push_back({line_number, cell.column, "art reads as text, not as " + Describe(cell.value)});
      } else {
        art = cell.value;
      }
      return;
  }
}

bool IsCommentOrBlank(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

ParsedPage ParsePageSource(std::string_view text) {
  ParsedPage page;
  auto& errors = page.errors;
  for (int cell = 0; cell < pages::kPageColumns * pages::kPageRows; ++cell) {
    page.image[static_cast<std::size_t>(cell * 2)] = 0x20;
  }
  for (ArtRow& row : page.art) row.assign(pages::kPageColumns, U' ');

  int layer = -1;     // the layer whose rows are being read
  int rows_read = 0;  // rows of that layer so far
  int line_number = 0;
  auto close_layer = [&](int at_line) {
    if (layer >= 0 && rows_read < pages::kPageRows) {
      errors.push_back({at_line, 1,
                        std::string(kLayerMarkers[static_cast<std::size_t>(layer)]) + " has " +
                            std::to_string(rows_read) + " rows, a page has 25"});
    }
  };

  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool last_line = end == text.size();
    start = end + 1;
    if (last_line && line.empty()) break;
    ++line_number;

    if (!line.empty() && line.front() == '[') {
      int marker = -1;
      for (int i = 0; i < kLayerCount; ++i) {
        if (line == kLayerMarkers[static_cast<std::size_t>(i)]) marker = i;
      }
      if (marker < 0) {
        errors.push_back(
            {line_number, 1,
             "unknown marker " + std::string(line) + "; layers are [glyphs] [foreground] [background] [blink] [art]"});
      } else if (marker != layer + 1) {
        errors.push_back({line_number, 1,
                          std::string(line) + " out of order; expected " +
                              std::string(layer + 1 < kLayerCount ? kLayerMarkers[static_cast<std::size_t>(layer + 1)]
                                                                  : "no further layer")});
      } else {
        close_layer(line_number);
        layer = marker;
        rows_read = 0;
      }
      continue;
    }
    if (IsCommentOrBlank(line)) continue;
    if (line.front() != '|') {
      errors.push_back({line_number, 1, "a row begins with '|'; comments begin with '#'"});
      continue;
    }
    if (layer < 0) {
      errors.push_back({line_number, 1, "row before the [glyphs] marker"});
      continue;
    }
    if (rows_read == pages::kPageRows) {
      errors.push_back(
          {line_number, 1,
           "26th row in " + std::string(kLayerMarkers[static_cast<std::size_t>(layer)]) + ", a page has 25"});
      continue;
    }
    const int row = rows_read++;
    const auto characters = DecodeLine(line, line_number, errors);
    if (characters.size() < 2 || characters.back().value != U'|') {
      const int column = characters.empty() ? 1 : characters.back().column + 1;
      errors.push_back({line_number, column, "a row ends with '|'"});
      continue;
    }
    const int width = static_cast<int>(characters.size()) - 2;
    if (width != pages::kPageColumns) {
      const int column =
          width > pages::kPageColumns ? characters[pages::kPageColumns + 1].column : characters.back().column;
      errors.push_back({line_number, column, "row is " + std::to_string(width) + " cells wide, a page row has 80"});
      continue;
    }
    for (int column = 0; column < pages::kPageColumns; ++column) {
      const int cell = platform::machine::TextCell(column, row);
      StoreCell(static_cast<Layer>(layer), characters[static_cast<std::size_t>(column + 1)], line_number,
                page.image[platform::machine::CharacterOffset(cell)],
                page.image[platform::machine::AttributeOffset(cell)],
                page.art[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], errors);
    }
  }
  // What is missing at the end is reported on the last line (the first, of an empty source).
  const int last_line = std::max(line_number, 1);
  close_layer(last_line);
  if (layer < kRequiredLayerCount - 1) {
    errors.push_back({last_line, 1,
                      "missing " + std::string(kLayerMarkers[static_cast<std::size_t>(layer + 1)]) +
                          "; a page has the layers [glyphs] [foreground] [background] [blink]"});
  }
  return page;
}

std::string FormatPageSourceError(std::string_view file_name, const PageSourceError& error) {
  return std::string(file_name) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace tools::page_compiler
