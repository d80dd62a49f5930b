#include "app/program_sequence.h"

#include "app/login_denial.h"
#include "app/main_menu.h"
#include "effects/raster_bar.h"
#include "effects/transitions.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/start.h"

namespace app {

namespace {
constexpr int kTitlePauseMs = 1000;
}  // namespace

void ProgramSequence() {
  platform::dos::ClearConsole();
  platform::dos::SetForeground(7);
  platform::dos::SetBackground(0);
  PlayLoginDenial();
  effects::TitleReveal();
  platform::dos::WaitMilliseconds(kTitlePauseMs);
  effects::IntroEntrance();
  // The page is copied before every poll; the key that ends the hold stays for the menu.
  do {
    pages::ShowPage(pages::IntroPage);
  } while (!platform::dos::KeyWaiting());
  effects::MenuEntrance();
  RunMainMenu();
  platform::dos::SetForeground(7);
  platform::dos::SetBackground(0);
}

void ProgramMain() {
  platform::dos::StartProgram();
  ProgramSequence();
  platform::dos::EndProgram(0);
}

}  // namespace app
