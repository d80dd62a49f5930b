#pragma once

// What main hands the program to: the launcher of the build (the command's in command/, the
// browser page's in display/web) reads the options, sets up the machine, the pacer and the
// display, runs the program and returns the exit code for main. With the program come the pages
// that begin its chapters, which only main, seeing both the program and the host, can name.

#include <span>

#include "platform/host/chapters/chapter.h"

namespace platform::host::run {

using ProgramMain = void (*)();

int Launch(int argc, char** argv, ProgramMain program, std::span<const chapters::ChapterPage> chapter_pages);

}  // namespace platform::host::run
