#pragma once

// Draws a published frame as the VGA shows it in the 80x25 text mode: 720x400 active pixels of
// 9x16 character cells inside the overscan border, each pixel in the colour the DAC held at
// that pixel of that scanline. Shared by the window and the PNG screenshots.

#include "platform/host/picture/image.h"
#include "platform/host/picture/png_writer.h"
#include "platform/machine/frame.h"

namespace platform::host::picture {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kActiveWidth = 720;   // 80 cells of 9 dots
inline constexpr int kActiveHeight = 400;  // 25 cells of 16 scanlines

// The border a monitor shows around the active area, in the mode's own pixels (dots and
// scanlines): about one character clock on each side and eight scanlines above and below.
inline constexpr int kBorderLeft = 8;
inline constexpr int kBorderTop = 8;
inline constexpr int kBorderRight = 8;
inline constexpr int kBorderBottom = 8;

inline constexpr int kImageWidth = kBorderLeft + kActiveWidth + kBorderRight;    // 736
inline constexpr int kImageHeight = kBorderTop + kActiveHeight + kBorderBottom;  // 416

// A band of picture rows [first, end): the rows a display redraws.
struct ImageRows {
  int first = 0;
  int end = kImageHeight;
  bool empty() const { return end <= first; }
  bool operator==(const ImageRows&) const = default;
};

// Draws `frame` into `image` (kImageWidth x kImageHeight; it is resized only when it has
// another size). Uses SharedVgaFont(), and so throws FontUnavailable when no font loads.
//
// - Cells: the 8 glyph columns, then a 9th: for codes C0h-DFh a copy of the 8th when line
//   graphics is on (mode control bit 2), otherwise background.
// - Blink on (mode control bit 3): attribute bit 7 blinks the foreground, hidden while
//   frame.attribute_blink_on is false; the background has colours 0-7. Blink off: bit 7 is the
//   background's intensity.
// - The cursor covers its cell's scanlines cursor_start..cursor_end in the cell's foreground
//   colour while it is enabled and in the on phase of its blink.
// - Colours: text colour -> attribute map -> pel mask -> DAC, with every DAC change of the
//   frame from the pixel it shows on. The border has the overscan colour of its scanline; the
//   rows above and below the active area have that of the first and last displayed scanline.
void RenderFrame(const machine::Frame& frame, Image& image);

// The same picture as 32-bit pixels 0xFFRRGGBB (SDL_PIXELFORMAT_RGB888, the format of most
// window surfaces and textures), kImageWidth wide, rows `pitch` bytes apart, and `height` rows
// tall (at least kImageHeight; nothing is drawn otherwise): each row shows the picture row
// under its centre, so that the picture can be given a monitor's shape (the 400 scanlines over
// 3/4 of the width: 562 rows) by copying rows, not by scaling every pixel.
// Only the picture rows in `rows` are drawn, and `pixels` then holds the output rows from
// OutputRowOf(rows.first, height) on: a texture locked for just those rows.
void RenderFrameXrgb8888(const machine::Frame& frame, std::uint8_t* pixels, int pitch, int height = kImageHeight,
                         ImageRows rows = {});
// The first output row that shows picture row y (0 to kImageHeight) in an output `height` rows tall.
int OutputRowOf(int y, int height);

// The same picture as bytes red, green, blue, alpha (a canvas's image data), kImageWidth x
// kImageHeight, rows without padding. Only the picture rows in `rows` are drawn, the others
// left as they are: a display redraws where the picture changed (ChangedImageRows).
void RenderFrameRgba8888(const machine::Frame& frame, std::uint8_t* pixels, ImageRows rows = {});

// Gives each colour a picture shows its number in a table of at most 256 colours.
class ColourNumbering {
 public:
  virtual std::uint8_t NumberOf(std::uint32_t rgb) = 0;  // 0xRRGGBB

 protected:
  ~ColourNumbering() = default;
};

// The same picture as colour numbers, one byte a pixel, kImageWidth x kImageHeight, rows
// without padding: a colour is numbered once each time the colours in effect change, not once
// a pixel. Only the picture rows in `rows` are drawn, the others left as they are.
void RenderFrameNumbered(const machine::Frame& frame, std::uint8_t* pixels, ColourNumbering& numbering,
                         ImageRows rows = {});

}  // namespace platform::host::picture
