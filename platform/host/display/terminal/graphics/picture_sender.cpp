#include "platform/host/display/terminal/graphics/picture_sender.h"

#include "platform/host/display/terminal/graphics/inline_image.h"
#include "platform/host/display/terminal/graphics/kitty_image.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/text_mode.h"

namespace platform::host::display::terminal::graphics {

namespace {

void AppendCursorTo(int row, int column, std::string& out) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

}  // namespace

void PictureSender::Append(const machine::Frame& frame, const machine::Frame* before, const PicturePlace& place,
                           std::string& out) {
  const bool cells_known = place.cell_width > 0 && place.cell_height > 0;
  if (before == nullptr || place.cell_width != place_.cell_width || place.cell_height != place_.cell_height) {
    before = nullptr;
    if (cells_known) {
      scaler_.SetSizes(picture::kImageWidth, picture::kImageHeight, place.cell_width * machine::kTextColumns,
                       place.cell_height * machine::kTextRows);
    } else {
      scaler_.SetSizes(picture::kImageWidth, picture::kImageHeight, picture::kImageWidth, picture::kImageHeight, false);
    }
  }
  place_ = place;
  OutputRows rows{0, scaler_.height()};
  if (before != nullptr) {
    const picture::ImageRows changed = picture::ChangedImageRows(frame, *before);
    if (changed.empty()) return;
    rows = scaler_.RowsShowing(changed);
    if (rows.empty()) return;
  }
  // Sixels and inline images cover whole cells: the band grows to the cell rows it touches.
  // Without the cell's size an inline image can only be the whole picture.
  int cell_row = 0;
  if (protocol_ != PictureProtocol::kKitty) {
    if (!cells_known) {
      rows = {0, scaler_.height()};
    } else {
      cell_row = rows.first / place.cell_height;
      rows = {cell_row * place.cell_height,
              std::min((rows.end + place.cell_height - 1) / place.cell_height * place.cell_height, scaler_.height())};
    }
  }
  // One table of colours for the band: the renderer numbers them, the black around is one more.
  numbers_.Start(band_.colours);
  picture_.resize(static_cast<std::size_t>(picture::kImageWidth) * picture::kImageHeight);
  picture::RenderFrameNumbered(frame, picture_.data(), numbers_, scaler_.PictureRowsOf(rows));
  band_.width = scaler_.width();
  band_.height = rows.end - rows.first;
  band_.pixels.resize(static_cast<std::size_t>(band_.width) * static_cast<std::size_t>(band_.height));
  scaler_.Scale(picture_.data(), rows, numbers_.NumberOf(0u), band_.pixels.data());
  switch (protocol_) {
    case PictureProtocol::kKitty:
      AppendCursorTo(place.row, place.column, out);
      if (before == nullptr) {
        AppendKittyImage(png_.Encode(band_), machine::kTextColumns, machine::kTextRows, out);
      } else {
        AppendKittyRows(png_.Encode(band_), rows.first, out);
      }
      break;
    case PictureProtocol::kSixel:
      if (place.on_last_row && rows.end == scaler_.height()) {
        // A sixel over the terminal's last row scrolls the screen (xterm: by a row, at 80x25),
        // except in sixel display mode, where an image starts at the screen's corner and never
        // scrolls. It goes from the home position too where the terminal does not know the
        // mode; an offset inside it puts it on its cells. (Only here: xterm draws no image
        // larger than 1000x1000 pixels, offset included.)
        out += "\x1b[H\x1b[?80h";
        sixel_.Append(band_, out, place.column * place.cell_width, (place.row + cell_row) * place.cell_height);
        out += "\x1b[?80l";
      } else {
        AppendCursorTo(place.row + cell_row, place.column, out);
        sixel_.Append(band_, out);
      }
      break;
    case PictureProtocol::kInlineImages: {
      const int cell_rows = cells_known ? (rows.end - rows.first) / place.cell_height : machine::kTextRows;
      AppendCursorTo(place.row + cell_row, place.column, out);
      AppendInlineImage(png_.Encode(band_), machine::kTextColumns, cell_rows, out);
      break;
    }
    case PictureProtocol::kCells: break;
  }
}

}  // namespace platform::host::display::terminal::graphics
