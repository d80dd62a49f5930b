#include "app/login_denial.h"

#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/console.h"

namespace app {

namespace {

constexpr int kFieldPaceMs = 200;   // user name and password
constexpr int kDenialPaceMs = 100;  // the two denial lines
constexpr int kLastPasswordLetterPauseMs = 1000;
constexpr int kClosingPauseMs = 300;

// Each character is on the screen before its pause begins.
void TypeText(const char* text, int pause_ms) {
  for (const char* character = text; *character != '\0'; ++character) {
    platform::WriteConsoleChar(*character);
    platform::WaitMilliseconds(pause_ms);
  }
}

}  // namespace

void PlayLoginDenial() {
  platform::ClearConsole();
  pages::ShowPage(pages::LoginPage);

  platform::PlaceCursor(43, 4);
  TypeText("Nestor Vago", kFieldPaceMs);

  platform::PlaceCursor(20, 7);
  platform::WriteConsoleText("LaMeR");
  platform::PlaceCursor(20, 8);
  platform::WriteConsoleChar('0');
  platform::PlaceCursor(20, 9);
  platform::WriteConsoleText("Y a 2s ;)");

  // The password is typed letter by letter and never held as one text.
  platform::PlaceCursor(43, 5);
  platform::WriteConsoleChar('h');
  platform::WaitMilliseconds(kFieldPaceMs);
  platform::WriteConsoleChar('a');
  platform::WaitMilliseconds(kFieldPaceMs);
  platform::WriteConsoleChar('x');
  platform::WaitMilliseconds(kFieldPaceMs);
  platform::WriteConsoleChar('o');
  platform::WaitMilliseconds(kFieldPaceMs);
  platform::WriteConsoleChar('r');
  platform::WaitMilliseconds(kLastPasswordLetterPauseMs);

  platform::PlaceCursor(7, 15);
  TypeText("SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!", kDenialPaceMs);
  platform::PlaceCursor(7, 17);
  TypeText("WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !", kDenialPaceMs);

  platform::PlaceCursor(1, 19);
  platform::WriteConsoleText("NO CARRIER");
  platform::WriteConsoleLine();
  platform::WaitMilliseconds(kClosingPauseMs);
}

}  // namespace app
