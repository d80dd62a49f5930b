#pragma once

namespace app {

// The mock login over LoginPage: a user name typed, the form filled, a password typed, two lines
// of denial and "NO CARRIER"; 15,000 ms in all, in the console's current attribute. Leaves the
// cursor at column 1, row 20; reads and discards no key.
void PlayLoginDenial();

}  // namespace app
