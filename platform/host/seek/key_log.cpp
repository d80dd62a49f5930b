#include "platform/host/seek/key_log.h"

#include <algorithm>

namespace platform::host::seek {

KeyLog::KeyLog(std::vector<machine::HostKey> script) : script_(std::move(script)) {
  script_due_at_start_ = static_cast<std::size_t>(
      std::count_if(script_.begin(), script_.end(), [](const machine::HostKey& key) { return key.due == 0; }));
  script_due_at_start_left_ = script_due_at_start_;
}

void KeyLog::OnKeyTaken(const machine::HostKey& key, machine::Dots now) {
  // The viewer's keys are pressed for now (due 0); the script's for their times.
  if (key.due != 0) return;
  if (script_due_at_start_left_ > 0) {
    --script_due_at_start_left_;
    return;
  }
  if (typed_.size() == kMaxLogged) return;
  machine::HostKey taken = key;
  taken.due = now;
  typed_.push_back(taken);
}

std::vector<machine::HostKey> KeyLog::KeysUpTo(machine::Dots target) const {
  std::vector<machine::HostKey> keys = script_;
  for (const machine::HostKey& key : typed_) {
    // Due from the first dot at least: a key due at 0 is taken for the script's.
    if (key.due > target) continue;
    machine::HostKey replayed = key;
    replayed.due = std::max<machine::Dots>(key.due, 1);
    keys.push_back(replayed);
  }
  return keys;
}

void KeyLog::Restart(machine::Dots target) {
  std::erase_if(typed_, [&](const machine::HostKey& key) { return key.due > target; });
  script_due_at_start_left_ = script_due_at_start_;
}

}  // namespace platform::host::seek
