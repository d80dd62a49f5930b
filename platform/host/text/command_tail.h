#pragma once

// The command tail a DOS program hands its command interpreter, as argument words: "/C", the
// command and its argument. Only the one command the presentation gives is known: edit FILE.

#include <optional>
#include <string>

namespace platform::host::text {

// The file of "/C edit FILE" (the /C and edit in any case), or nothing for any other tail.
std::optional<std::string> FileToEdit(int argc, const char* const* argv);

}  // namespace platform::host::text
