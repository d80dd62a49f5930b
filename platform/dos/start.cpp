#include "platform/dos/start.h"

#include <cstdint>

#include "platform/dos/attached_machine.h"
#include "platform/dos/console_start.h"

// The bounds of the program data section, provided by the linker under these reserved names.
extern "C" {
extern std::uint8_t __start_nocarrier_program_data[] __attribute__((weak));  // NOLINT(bugprone-reserved-identifier)
extern std::uint8_t __stop_nocarrier_program_data[] __attribute__((weak));   // NOLINT(bugprone-reserved-identifier)
}

namespace platform::dos {

namespace {

// The section holds the program's variables side by side; the address sanitizer's padding
// between them is only padding.
__attribute__((no_sanitize("address"))) void ZeroProgramData() {
  for (std::uint8_t* byte = __start_nocarrier_program_data; byte < __stop_nocarrier_program_data; ++byte) {
    *byte = 0;
  }
}

}  // namespace

machine::pc::Machine* attached_machine = nullptr;
HostLink* attached_host = nullptr;

void AttachMachine(machine::pc::Machine& machine, HostLink& host) {
  attached_machine = &machine;
  attached_host = &host;
}

void StartProgram() {
  ZeroProgramData();
  StartConsole();
  // The break handlers are the machine's: a Ctrl-Break sets the flag the console looks at.
  // The saved vectors are the host's terminal or window, lent to the program until
  // ExchangeVectors hands them back for a child program.
}

}  // namespace platform::dos
