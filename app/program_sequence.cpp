#include "app/program_sequence.h"

#include "app/login_denial.h"
#include "app/main_menu.h"
#include "effects/raster_bar.h"
#include "effects/transitions.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/start.h"

namespace app {

namespace {
constexpr int kTitlePauseMs = 1000;
}  // namespace

void ProgramSequence() {
  platform::ClearConsole();
  platform::SetForeground(7);
  platform::SetBackground(0);
  PlayLoginDenial();
  effects::TitleReveal();
  platform::WaitMilliseconds(kTitlePauseMs);
  effects::IntroEntrance();
  // The page is copied before every poll; the key that ends the hold stays for the menu.
  do {
    pages::ShowPage(pages::IntroPage);
  } while (!platform::KeyWaiting());
  effects::MenuEntrance();
  RunMainMenu();
  platform::SetForeground(7);
  platform::SetBackground(0);
}

void ProgramMain() {
  platform::StartProgram();
  ProgramSequence();
  platform::EndProgram(0);
}

}  // namespace app
