#pragma once

// No display at all: the frames go only to the sinks the launcher gave the machine (a recorder,
// the screenshot writer). Child programs run on the terminal the command was started from.

#include <memory>

#include "platform/host/display/back_end.h"

namespace platform::host::display::headless {

std::unique_ptr<BackEnd> MakeHeadlessBackEnd();

}  // namespace platform::host::display::headless
