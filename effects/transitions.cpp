#include "effects/transitions.h"

#include "effects/palette.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/console.h"
#include "platform/dos/hardware.h"

namespace effects {

void IntroEntrance() {
  // No capture: the fade in returns to the colours that the raster bar captured at its start.
  FadePalette(BlackPalette, FadeSteps);
  pages::ShowPage(pages::IntroPage);
  platform::dos::DiscardKeyBuffer();
  // Register 0 by its number, not through the colour map.
  platform::dos::WriteDacRegister(0, 0, 0, 0);
  FadePalette(SavedPalette, FadeSteps);
}

void MenuEntrance() {
  CapturePalette(SavedPalette);
  FadePalette(BlackPalette, FadeSteps);
  pages::ShowPage(pages::MenuPage);
  FadePalette(SavedPalette, FadeSteps);
}

void ActionBlackout() {
  pages::ShowPage(pages::MenuPage);
  CapturePalette(SavedPalette);
  FadePalette(BlackPalette, FadeSteps);
  // In the attribute that the menu set for its actions.
  platform::dos::ClearConsole();
  FadePalette(SavedPalette, FadeSteps);
}

}  // namespace effects
