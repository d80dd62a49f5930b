#include "app/main_menu.h"

#include "app/login_denial.h"
#include "effects/transitions.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/program_data.h"

namespace app {

PROGRAM_DATA std::uint8_t MenuChoice;

namespace {

// The interpreter path, fetched afresh for every document action.
PROGRAM_DATA platform::dos::EnvironmentValue InterpreterPath;

constexpr int kDocuments = 4;
constexpr const char* DocumentTails[kDocuments] = {
    "/C edit sux1.dat",
    "/C edit sux2.dat",
    "/C edit sux3.dat",
    "/C edit sux4.dat",
};

constexpr int kTourPageHoldMs = 3000;
constexpr int kEntryColumn = 75;
constexpr int kEntryRow = 18;

void ShowTourPage(pages::PageId page) {
  pages::ShowPage(page);
  platform::dos::WaitMilliseconds(kTourPageHoldMs);
}

}  // namespace

void RunMainMenu() {
  for (;;) {
    platform::dos::SetForeground(15);
    platform::dos::SetBackground(0);
    pages::ShowPage(pages::MenuPage);
    platform::dos::PlaceCursor(kEntryColumn, kEntryRow);
    MenuChoice = static_cast<std::uint8_t>(platform::dos::ReadConsoleNumber());
    platform::dos::SkipConsoleLine();
    // Every action runs in cyan on black.
    platform::dos::SetForeground(3);
    platform::dos::SetBackground(0);
    platform::dos::ClearConsole();

    switch (MenuChoice) {
      case 1:
      case 2:
      case 3:
      case 4: OpenDocument(MenuChoice); break;
      case 5: PlayTour(); break;
      case 6: LeaveProgram(); return;
      default: return;
    }
  }
}

void OpenDocument(int document) {
  effects::ActionBlackout();
  platform::dos::ExchangeVectors();
  InterpreterPath = platform::dos::GetEnvironmentValue("COMSPEC");
  // Neither the start nor the child's exit code is examined.
  platform::dos::RunChildProgram(InterpreterPath.text, DocumentTails[document - 1]);
  platform::dos::ExchangeVectors();
}

void PlayTour() {
  effects::ActionBlackout();
  ShowTourPage(pages::TourPage1);
  ShowTourPage(pages::TourPage2);
  PlayLoginDenial();
  ShowTourPage(pages::TourPage3);
  ShowTourPage(pages::TourPage4);
  ShowTourPage(pages::TourPage5);
  ShowTourPage(pages::TourPage6);
  ShowTourPage(pages::TourPage7);
  ShowTourPage(pages::TourPage8);
  ShowTourPage(pages::TourPage9);
}

void LeaveProgram() {
  effects::ActionBlackout();
  // The page is copied anew on every pass; the key is not read.
  do {
    pages::ShowPage(pages::EpiloguePage);
  } while (!platform::dos::KeyWaiting());
  pages::ShowPage(pages::CreditsPage);
}

}  // namespace app
