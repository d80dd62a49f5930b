#include "pages/show_page.h"

#include "platform/dos/hardware.h"

namespace pages {

void ShowPage(PageId page) { platform::dos::WriteTextBuffer(PageStore[page].data()); }

}  // namespace pages
