#pragma once

// The browser page's clock and its only way to wait: the program runs on the page's main
// thread, so waiting means returning to the browser and being resumed later (the program's
// stack is kept meanwhile).

namespace platform::host::display::web {

class PageClock {
 public:
  virtual ~PageClock() = default;
  virtual double NowMilliseconds() = 0;
  // Gives the page back to the browser for about `milliseconds`, or until the page wakes the
  // program sooner (a key, the tab shown again, a hold let go).
  virtual void Yield(double milliseconds) = 0;
};

}  // namespace platform::host::display::web
