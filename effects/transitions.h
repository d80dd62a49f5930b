#pragma once

// The passages from one scene to the next through black: the colours fade out, the next page is
// put in place while nothing can be seen, and the colours fade back in.

namespace effects {

// From the revealed title page to the introduction page; the keyboard buffer is emptied on the
// black screen.
void IntroEntrance();
// From the introduction page to the menu page.
void MenuEntrance();
// At the start of every menu action: from the menu page to an empty screen in the normal colours.
void ActionBlackout();

}  // namespace effects
