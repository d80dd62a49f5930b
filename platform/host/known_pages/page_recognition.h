#pragma once

// Which page a screen shows: a page is up when every character of it that is not a blank is on
// the screen in its place, and the screen differs from it in few cells (what was typed into
// its blank fields). A cleared screen, or one that is no page, shows none. The chapters and the
// screens as text both ask this.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/machine/text_mode.h"

namespace platform::host::known_pages {

using ScreenBytes = std::array<std::uint8_t, machine::kTextPageBytes>;  // characters and attributes

// The most cells of a page that may have been typed over: more than the login's fields and
// the menu's entry hold, far less than any two pages share.
inline constexpr int kMostCellsTypedOver = 200;

// The page (an index into kPageTexts) that `screen` shows, if any. `likely` is tried first
// (the page shown before).
std::optional<int> RecognisePage(std::span<const std::uint8_t, machine::kTextPageBytes> screen,
                                 std::optional<int> likely = std::nullopt);

}  // namespace platform::host::known_pages
