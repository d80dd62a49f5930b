// The key log: which keys a run from the start is given to reach a moment, and what a seek back
// forgets.

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/seek/key_log.h"
#include "platform/machine/keystrokes.h"

namespace {

using platform::host::seek::KeyLog;
using platform::machine::Dots;
using platform::machine::HostKey;

std::vector<std::pair<Dots, std::uint16_t>> DuesAndKeys(const std::vector<HostKey>& keys) {
  std::vector<std::pair<Dots, std::uint16_t>> out;
  out.reserve(keys.size());
  for (const HostKey& key : keys) out.emplace_back(key.due, key.keystroke);
  return out;
}

TEST(KeyLog, GivesTheScriptAndTheViewersKeysTakenUpToTheTarget) {
  // The script's keys at 0 and 500; the viewer's typed "now" (due 0), taken at 100, 300 and 700.
  KeyLog log({{0, 'a', false}, {500, 'b', false}});
  log.OnKeyTaken({0, 'a', false}, 3);  // the script's key due at 0, taken first
  log.OnKeyTaken({0, 'x', false}, 100);
  log.OnKeyTaken({0, 'y', false}, 300);
  log.OnKeyTaken({500, 'b', false}, 500);
  log.OnKeyTaken({0, 'z', false}, 700);
  EXPECT_EQ(DuesAndKeys(log.KeysUpTo(300)),
            (std::vector<std::pair<Dots, std::uint16_t>>{{0, 'a'}, {500, 'b'}, {100, 'x'}, {300, 'y'}}));

  // Back to 300: the key typed after it is forgotten; the script stays whole.
  log.Restart(300);
  EXPECT_EQ(DuesAndKeys(log.KeysUpTo(1000)),
            (std::vector<std::pair<Dots, std::uint16_t>>{{0, 'a'}, {500, 'b'}, {100, 'x'}, {300, 'y'}}));
  // The run again takes the replayed keys at their times: they are not logged twice.
  log.OnKeyTaken({0, 'a', false}, 3);
  log.OnKeyTaken({100, 'x', false}, 100);
  log.OnKeyTaken({0, 'w', false}, 800);
  EXPECT_EQ(log.typed().size(), 3u);
  EXPECT_EQ(log.typed().back().keystroke, 'w');
}

TEST(KeyLog, ReplaysABreakAsABreak) {
  KeyLog log({});
  log.OnKeyTaken({0, 0, true}, 1234);
  const std::vector<HostKey> keys = log.KeysUpTo(2000);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0].is_break);
  EXPECT_EQ(keys[0].due, 1234u);
}

}  // namespace
