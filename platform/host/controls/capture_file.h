#pragma once

// Where the host controls' screenshots and recordings go: nocarrier-YYYYMMDD-HHMMSS.EXT (local
// time) in $XDG_PICTURES_DIR when that names a folder, else in the working folder. A file of
// the name is never replaced: a second one in the same second is -2, -3, ... The name is taken
// by creating the file, so two captures cannot pick the same.

#include <ctime>
#include <optional>
#include <string>

namespace platform::host::controls {

// The folder the captures go to: $XDG_PICTURES_DIR if it is a folder, else ".".
std::string CaptureFolder();

// Creates the empty file for a capture made at `when` with `extension` (".png") in `folder`
// and returns its path; nullopt with `error` set when none can be made.
std::optional<std::string> ReserveCaptureFile(const std::string& folder, std::time_t when, const char* extension,
                                              std::string& error);

}  // namespace platform::host::controls
