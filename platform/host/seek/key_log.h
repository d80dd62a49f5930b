#pragma once

// The keys of a run as a seek replays them: the script's (--demo, --key) at their times, and the
// keys the viewer typed at the virtual times the machine took them. A run from the start with
// the script and the viewer's keys taken up to a moment gives, up to that moment, the frames the
// viewer saw: the machine is deterministic, and a key taken at a time is taken at that time
// again when it falls due there.

#include <cstddef>
#include <vector>

#include "platform/machine/key_controller.h"

namespace platform::host::seek {

class KeyLog final : public machine::KeyTakenObserver {
 public:
  // The viewer's keys kept: more are not logged (a seek back then replays what was).
  static constexpr std::size_t kMaxLogged = 1 << 16;

  // Before the run: the script's keys, as they were pressed into the key controller.
  explicit KeyLog(std::vector<machine::HostKey> script);

  // Program thread: the machine took `key` into the BIOS at `now`.
  void OnKeyTaken(const machine::HostKey& key, machine::Dots now) override;

  // The keys of a run from the start up to `target`: the whole script, and the viewer's keys
  // taken at or before it, each due when it was taken.
  std::vector<machine::HostKey> KeysUpTo(machine::Dots target) const;
  // The run starts again and goes on from `target`: the viewer's keys taken after it are gone
  // (they were typed in a future that no longer comes).
  void Restart(machine::Dots target);

  const std::vector<machine::HostKey>& typed() const { return typed_; }

 private:
  std::vector<machine::HostKey> script_;
  // How many of the script's keys due at 0 are still to be taken: a key due at 0 is the
  // script's while some are, and the viewer's (pressed for now) after.
  std::size_t script_due_at_start_ = 0;
  std::size_t script_due_at_start_left_ = 0;
  std::vector<machine::HostKey> typed_;  // each due when it was taken
};

}  // namespace platform::host::seek
