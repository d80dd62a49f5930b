#include "platform/host/display/terminal/graphics/indexed_image.h"

namespace platform::host::display::terminal::graphics {

void ColourNumbers::Start(std::vector<std::uint32_t>& colours) {
  colours.clear();
  colours_ = &colours;
  filled_ = 0;
  if (++picture_ == 0) {
    // After 2^32 pictures the stamps wrap: every slot emptied once.
    slots_.fill({});
    picture_ = 1;
  }
}

std::uint8_t ColourNumbers::NumberOf(std::uint32_t colour) {
  for (std::size_t slot = (colour * 2654435761u) >> 22 & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    Slot& s = slots_[slot];
    if (s.picture != picture_) {
      // A picture of very many colours: the rest are not remembered, so a free slot remains.
      if (filled_ >= kSlots / 2) return Nearest(colour);
      ++filled_;
      s.colour = colour;
      s.picture = picture_;
      if (colours_->size() < static_cast<std::size_t>(kMaxColours)) {
        s.number = static_cast<std::uint8_t>(colours_->size());
        colours_->push_back(colour);
      } else {
        s.number = Nearest(colour);
      }
      return s.number;
    }
    if (s.colour == colour) return s.number;
  }
}

std::uint8_t ColourNumbers::Nearest(std::uint32_t colour) const {
  std::size_t best = 0;
  long best_distance = -1;
  for (std::size_t i = 0; i < colours_->size(); ++i) {
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long d = static_cast<long>(colour >> shift & 0xFF) - static_cast<long>((*colours_)[i] >> shift & 0xFF);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

void IndexColours(const picture::Image& image, ColourNumbers& numbers, IndexedImage& out) {
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  numbers.Start(out.colours);
  for (std::size_t pixel = 0; pixel < out.pixels.size(); ++pixel)
    out.pixels[pixel] = numbers.NumberOf(&image.rgb[pixel * 3]);
}

}  // namespace platform::host::display::terminal::graphics
