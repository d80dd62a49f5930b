#pragma once

// What the program needs of DOS: its environment, running a child program, the interrupt
// vectors it takes over, and ending.

#include <cstddef>

namespace platform::dos {

inline constexpr std::size_t kMaxEnvironmentValue = 255;

// A DOS string value: at most 255 characters, always terminated.
struct EnvironmentValue {
  char text[kMaxEnvironmentValue + 1];
};

// Value of the first environment entry named `name` (raised to capitals), empty if none.
EnvironmentValue GetEnvironmentValue(const char* name);
// Swaps the saved interrupt vectors with the current ones: the first call hands the machine
// (keyboard, break, display) back for a child program, the second takes it again.
void ExchangeVectors();
// DOS EXEC of `path` with the command tail `tail` and the program's environment; returns when
// the child ends or fails to start.
void RunChildProgram(const char* path, const char* tail);
[[noreturn]] void EndProgram(int exit_code);

}  // namespace platform::dos
