#include "platform/host/display/terminal/cell_resolver.h"

#include <algorithm>
#include <bit>

#include "platform/machine/dac_changes.h"

namespace platform::host::display::terminal {

void CellResolver::BuildSpans(const machine::Frame& frame) {
  // The text colours each DAC entry shows, as bits: a change goes to those alone.
  std::array<std::uint16_t, 256> colours_of_entry{};
  Span& first = spans_[0];
  first.start = 0;
  first.changed = 0;
  for (int colour = 0; colour < 16; ++colour) {
    const auto c = static_cast<std::size_t>(colour);
    const std::uint8_t entry = machine::DacIndexOfColour(frame.attributes, colour) & frame.pel_mask;
    colours_of_entry[entry] = static_cast<std::uint16_t>(colours_of_entry[entry] | 1u << c);
    first.colours[c] = picture::ToRgb(frame.dac[entry]);
  }
  span_count_ = 1;
  for (const machine::DacChange& change : machine::DacChangesOf(frame)) {
    const int shows_from = machine::FirstWholeScanline(change);
    if (shows_from >= machine::kDisplayedScanlines) break;  // the list is in the beam's order
    Span* span = &spans_[static_cast<std::size_t>(span_count_ - 1)];
    if (shows_from > span->start) {
      // A span that changed nothing (a DAC entry no text colour shows) gives way to the next.
      if (span_count_ == 1 || span->changed != 0) {
        Span& next = spans_[static_cast<std::size_t>(span_count_++)];
        next.colours = span->colours;
        span = &next;
      }
      span->start = shows_from;
      span->changed = 0;
    }
    const picture::Rgb rgb = picture::ToRgb(change.colour);
    for (unsigned colours = colours_of_entry[change.index]; colours != 0; colours &= colours - 1) {
      const auto c = static_cast<std::size_t>(std::countr_zero(colours));
      if (span->colours[c] != rgb) {
        span->colours[c] = rgb;
        span->changed = static_cast<std::uint16_t>(span->changed | 1u << c);
      }
    }
  }
}

ColourKey CellResolver::Key(picture::Rgb colour, std::size_t text_colour) {
  if (palette_mode_ && colour == spans_[0].colours[text_colour])
    return kPaletteEntry | static_cast<ColourKey>(text_colour);
  // With 16 colours every colour is one of the terminal's entries, which the palette mode has
  // given the text colours: another colour (the band's levels) takes the entry nearest it now.
  if (palette_mode_ && depth_ == ColourDepth::kAnsi16) {
    return kPaletteEntry | static_cast<ColourKey>(NearestOfSixteen(colour, spans_[0].colours));
  }
  if (depth_ == ColourDepth::kTrueColour) return PackRgb(colour);
  const std::uint32_t packed = PackRgb(colour);
  const std::size_t slot = (packed * 2654435761u) >> (32 - kMemoBits);
  if (memo_colour_[slot] != packed + 1) {
    memo_colour_[slot] = packed + 1;
    memo_key_[slot] = KeyOf(colour, depth_);
  }
  return memo_key_[slot];
}

void CellResolver::MeanKeys(int span, int first, int count, std::array<ColourKey, 16>& out) {
  const int end = first + count;
  int last = span;
  std::uint16_t varying = 0;
  while (last + 1 < span_count_ && spans_[static_cast<std::size_t>(last + 1)].start < end) {
    ++last;
    varying = static_cast<std::uint16_t>(varying | spans_[static_cast<std::size_t>(last)].changed);
  }
  const Span& at_first = spans_[static_cast<std::size_t>(span)];
  for (std::size_t c = 0; c < 16; ++c) {
    if ((varying & 1u << c) == 0) {
      out[c] = Key(at_first.colours[c], c);
      continue;
    }
    int red = 0, green = 0, blue = 0;
    for (int s = span; s <= last; ++s) {
      const Span& piece = spans_[static_cast<std::size_t>(s)];
      const int from = std::max(piece.start, first);
      const int to = s + 1 <= last ? spans_[static_cast<std::size_t>(s + 1)].start : end;
      const picture::Rgb& colour = piece.colours[c];
      red += colour.red * (to - from);
      green += colour.green * (to - from);
      blue += colour.blue * (to - from);
    }
    const auto mean = [count](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
    out[c] = Key({mean(red), mean(green), mean(blue)}, c);
  }
}

RowMask CellResolver::RowsThatBlink(const machine::Frame& frame) const {
  RowMask rows = 0;
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      if ((frame.text[machine::AttributeOffset(machine::TextCell(column, row))] & 0x80) != 0) {
        rows |= RowMask{1} << row;
        break;
      }
    }
  }
  return rows;
}

RowMask CellResolver::Resolve(const machine::Frame& frame) {
  RowMask changed = 0;
  if (!valid_ || !(frame.attributes == attributes_) || frame.pel_mask != pel_mask_) {
    changed = kAllRows;
  } else if (frame.attribute_blink_on != attribute_blink_on_) {
    changed = RowsThatBlink(frame);
  }
  BuildSpans(frame);
  bool attributes_known = false;  // looked up at the first row to resolve
  constexpr std::size_t kRowBytes = machine::kTextColumns * 2;
  int span = 0;
  RowColours colours;
  int colours_span = -1;  // where `colours` are those of one span over a whole row: that span
  for (int row = 0; row < machine::kTextRows; ++row) {
    const int top = row * machine::kCellScanlines;
    while (span + 1 < span_count_ && spans_[static_cast<std::size_t>(span + 1)].start <= top) ++span;
    int middle_span = span;
    while (middle_span + 1 < span_count_ &&
           spans_[static_cast<std::size_t>(middle_span + 1)].start <= top + kHalfScanlines) {
      ++middle_span;
    }
    if (middle_span == span && (span + 1 == span_count_ ||
                                spans_[static_cast<std::size_t>(span + 1)].start >= top + machine::kCellScanlines)) {
      // One span over the whole row: both halves show what the whole does, and the rows after it
      // in the same span the same again.
      if (span != colours_span) {
        MeanKeys(span, top, machine::kCellScanlines, colours.whole);
        colours.upper = colours.whole;
        colours.lower = colours.whole;
        colours_span = span;
      }
    } else {
      MeanKeys(span, top, machine::kCellScanlines, colours.whole);
      MeanKeys(span, top, kHalfScanlines, colours.upper);
      MeanKeys(middle_span, top + kHalfScanlines, kHalfScanlines, colours.lower);
      colours_span = -1;
    }
    const auto r = static_cast<std::size_t>(row);
    const std::size_t offset = r * kRowBytes;
    // Only a row whose text changed is copied (most frames change colours alone).
    if (!std::equal(frame.text.begin() + offset, frame.text.begin() + offset + kRowBytes, text_.begin() + offset)) {
      std::copy_n(frame.text.begin() + offset, kRowBytes, text_.begin() + offset);
      changed |= RowMask{1} << row;
    } else if (colours != row_colours_[r]) {
      changed |= RowMask{1} << row;
    }
    if ((changed & RowMask{1} << row) != 0) {
      row_colours_[r] = colours;
      if (!attributes_known) {
        AttributeColoursOf(frame, attribute_colours_);
        attributes_known = true;
      }
      ResolveRowCells(frame, row, colours, attribute_colours_, grid_);
    }
  }
  attributes_ = frame.attributes;
  pel_mask_ = frame.pel_mask;
  attribute_blink_on_ = frame.attribute_blink_on;
  valid_ = true;
  return changed;
}

}  // namespace platform::host::display::terminal
