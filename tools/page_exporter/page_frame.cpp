#include "tools/page_exporter/page_frame.h"

#include <algorithm>

namespace tools::page_exporter {

void BuildPageFrame(const pages::PageImage& page, platform::machine::Frame& frame) {
  std::copy(page.begin(), page.end(), frame.text.begin());
  frame.attributes = platform::machine::Mode3AttributeRegisters();
  frame.pel_mask = 0xFF;
  frame.dac = platform::machine::StandardTextModeDac();
  frame.dac_change_count = 0;
  frame.dac_changes_overflowed = false;
  frame.cursor_enabled = false;
  frame.cursor_blink_on = false;
  frame.attribute_blink_on = true;
}

}  // namespace tools::page_exporter
