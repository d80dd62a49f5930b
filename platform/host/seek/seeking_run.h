#pragma once

// A run of the program that the viewer can seek in: the program runs to its end, and each time
// it ends for a seek back the machine is put back to its start and the program runs again, with
// the script's keys and the viewer's up to the seek's target, free up to that target.

#include <functional>

#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/seek/key_log.h"
#include "platform/host/seek/seek_gate.h"
#include "platform/host/seek/seek_pacer.h"
#include "platform/machine/halt_request.h"
#include "platform/machine/key_controller.h"

namespace platform::host::seek {

struct SeekingRun {
  SeekPacer& pacer;
  SeekGate& gate;
  KeyLog& log;
  chapters::ChapterFinder& chapters;
  machine::KeyController& keys;
  machine::HaltRequest& halt;
};

// Program thread. `run_program` runs the program once and returns its exit code; `restart`
// puts the machine back to its start (the launcher's, which alone sees the machine). Returns
// the exit code of the last run.
int RunSeeking(SeekingRun& run, const std::function<int()>& run_program, const std::function<void()>& restart);

// Program thread, between runs: the machine back at its start, and the next run set to go free
// to `target` with the script's keys and the viewer's up to it (a seek back; also after the
// program ended, where the page offers its chapters still).
void RestartAt(SeekingRun& run, machine::Dots target, const std::function<void()>& restart);

}  // namespace platform::host::seek
