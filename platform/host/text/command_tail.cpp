#include "platform/host/text/command_tail.h"

#include <strings.h>

namespace platform::host::text {

std::optional<std::string> FileToEdit(int argc, const char* const* argv) {
  if (argc != 4 || strcasecmp(argv[1], "/C") != 0 || strcasecmp(argv[2], "edit") != 0 || argv[3][0] == '\0') {
    return std::nullopt;
  }
  return std::string(argv[3]);
}

}  // namespace platform::host::text
