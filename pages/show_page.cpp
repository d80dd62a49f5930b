#include "pages/show_page.h"

#include "platform/hardware.h"

namespace pages {

void ShowPage(PageId page) { platform::WriteTextBuffer(PageStore[page].data()); }

}  // namespace pages
