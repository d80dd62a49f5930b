#pragma once

// The halt line: any thread asks the program to end at its next access with an exit code (a
// break signalled by DOS, a window closed, a screenshot run that has what it wanted). The
// machine owns one and looks at it before every access.

#include <atomic>

namespace platform::machine {

class HaltRequest {
 public:
  // Any thread. A later request replaces the code of an earlier one not yet acted on.
  void Request(int exit_code) { code_.store(exit_code, std::memory_order_release); }
  // Any thread: asks for `code` only if no halt is asked for yet; false when one was.
  bool RequestUnlessPending(int code) {
    int none = kNone;
    return code_.compare_exchange_strong(none, code, std::memory_order_acq_rel);
  }
  // Takes back a request for `code` not acted on otherwise: false when the request is another
  // (asked for since, and kept).
  bool Withdraw(int code) { return code_.compare_exchange_strong(code, kNone, std::memory_order_acq_rel); }
  // The requested exit code, or kNone.
  int code() const { return code_.load(std::memory_order_acquire); }
  // The machine's quick look before every access; code() then gives the code in order.
  bool pending() const { return code_.load(std::memory_order_relaxed) != kNone; }

  static constexpr int kNone = -1;

 private:
  std::atomic<int> code_{kNone};
};

}  // namespace platform::machine
