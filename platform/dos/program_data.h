#pragma once

// Program-wide variables live in their own section, as a DOS program's data segment does, so
// that StartProgram can zero them all: every run of the program (and every test, which runs it
// many times in one process) starts with its variables at zero.
//
//   PROGRAM_DATA int MenuChoice;

#define PROGRAM_DATA __attribute__((section("nocarrier_program_data"), used))
