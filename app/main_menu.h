#pragma once

#include <cstdint>

namespace app {

// The low 8 bits of the number read in the current menu cycle.
extern std::uint8_t MenuChoice;

// Reads a choice at column 75, row 18 of MenuPage and runs its action, until the viewer leaves
// with 6 (through the epilogue and credits) or with any choice outside 1 to 6 (at once).
void RunMainMenu();
// Runs the command interpreter named by COMSPEC on document `document` (1-4) in the editor.
void OpenDocument(int document);
// Nine pages of 3000 ms each, with the login scene after the second.
void PlayTour();
// The epilogue until a key is waiting (the key stays), then the credits.
void LeaveProgram();

}  // namespace app
