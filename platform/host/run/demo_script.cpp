#include "platform/host/run/demo_script.h"

namespace platform::host::run {

namespace {

// Each key comes a moment after the screen it answers is complete (the fades take 1.8 s):
// the bar runs from 16.9 s, the introduction stands from 25.6 s, the menu reads from 34.6 s,
// the tour ends at 82.1 s and the epilogue stands from 89.1 s.
constexpr DemoKey kDemo[] = {
    {21'000, 'x'},   // ends the raster bar after about four seconds
    {31'000, '5'},   // ends the introduction, and is the menu's first key
    {36'500, '\r'},  // the tour
    {84'500, '6'},   // at the menu again
    {85'500, '\r'},  // leave
    {94'000, ' '},   // the epilogue gives way to the credits
};

}  // namespace

std::span<const DemoKey> DemoKeys() { return kDemo; }

std::uint64_t DemoLastKeyMs() { return kDemo[std::size(kDemo) - 1].at_ms; }

}  // namespace platform::host::run
