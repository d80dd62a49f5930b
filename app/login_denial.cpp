#include "app/login_denial.h"

#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/console.h"

namespace app {

namespace {

constexpr int kFieldPaceMs = 200;   // user name and password
constexpr int kDenialPaceMs = 100;  // the two denial lines
constexpr int kLastPasswordLetterPauseMs = 1000;
constexpr int kClosingPauseMs = 300;

// Each character is on the screen before its pause begins.
void TypeText(const char* text, int pause_ms) {
  for (const char* character = text; *character != '\0'; ++character) {
    platform::dos::WriteConsoleChar(*character);
    platform::dos::WaitMilliseconds(pause_ms);
  }
}

}  // namespace

void PlayLoginDenial() {
  platform::dos::ClearConsole();
  pages::ShowPage(pages::LoginPage);

  platform::dos::PlaceCursor(43, 4);
  TypeText("Nestor Vago", kFieldPaceMs);

  platform::dos::PlaceCursor(20, 7);
  platform::dos::WriteConsoleText("LaMeR");
  platform::dos::PlaceCursor(20, 8);
  platform::dos::WriteConsoleChar('0');
  platform::dos::PlaceCursor(20, 9);
  platform::dos::WriteConsoleText("Y a 2s ;)");

  // The password is typed letter by letter and never held as one text.
  platform::dos::PlaceCursor(43, 5);
  platform::dos::WriteConsoleChar('h');
  platform::dos::WaitMilliseconds(kFieldPaceMs);
  platform::dos::WriteConsoleChar('a');
  platform::dos::WaitMilliseconds(kFieldPaceMs);
  platform::dos::WriteConsoleChar('x');
  platform::dos::WaitMilliseconds(kFieldPaceMs);
  platform::dos::WriteConsoleChar('o');
  platform::dos::WaitMilliseconds(kFieldPaceMs);
  platform::dos::WriteConsoleChar('r');
  platform::dos::WaitMilliseconds(kLastPasswordLetterPauseMs);

  platform::dos::PlaceCursor(7, 15);
  TypeText("SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!", kDenialPaceMs);
  platform::dos::PlaceCursor(7, 17);
  TypeText("WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !", kDenialPaceMs);

  platform::dos::PlaceCursor(1, 19);
  platform::dos::WriteConsoleText("NO CARRIER");
  platform::dos::WriteConsoleLine();
  platform::dos::WaitMilliseconds(kClosingPauseMs);
}

}  // namespace app
