#pragma once

#include "pages/page_store.h"

namespace pages {

// Copies the whole page into the colour text buffer; colours, cursor and keyboard are untouched.
void ShowPage(PageId page);

}  // namespace pages
