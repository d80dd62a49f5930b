#pragma once

// How this program starts a child (an editor, ffmpeg): in a process group of its own, so that a
// signal meant for it reaches all it starts and the terminal's signals can be kept from it.

#include <signal.h>
#include <spawn.h>

namespace platform::host::child {

// Initialises `attributes` (the caller destroys them) for a child in a new process group, with
// no signal blocked and the signals in `defaults` at their default actions: it inherits neither
// what this process's threads block nor what this process ignores.
inline void InitChildGroupAttributes(posix_spawnattr_t& attributes, const sigset_t& defaults) {
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}

}  // namespace platform::host::child
