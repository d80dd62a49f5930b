// The key controller pressed from several host threads at once while the machine takes keys.

#include "platform/machine/key_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace platform::machine::pc {
namespace {

constexpr int kThreads = 4;

// A keystroke that says which thread pressed it and its place in that thread's sequence.
std::uint16_t Keystroke(int thread, int sequence) { return static_cast<std::uint16_t>(thread << 12 | sequence); }
int ThreadOf(std::uint16_t keystroke) { return keystroke >> 12; }
int SequenceOf(std::uint16_t keystroke) { return keystroke & 0xFFF; }

// Each thread presses `per_thread` keys, the nth of them due at due_of(n).
template <typename DueOf>
std::array<int, kThreads> PressFromThreads(KeyController& keys, int per_thread, DueOf due_of) {
  std::array<int, kThreads> accepted{};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < per_thread; ++n)
        accepted[static_cast<std::size_t>(t)] += keys.Press(Keystroke(t, n), due_of(n));
    });
  }
  for (auto& thread : threads) thread.join();
  return accepted;
}

TEST(KeyController, ConcurrentPressesBelowCapacityAreAllTakenInEachThreadsOrder) {
  constexpr int kPerThread = static_cast<int>(KeyController::kCapacity) / kThreads - 6;
  KeyController keys;
  std::atomic<bool> pressing{true};
  std::vector<HostKey> taken;
  std::thread machine([&] {
    HostKey key;
    for (;;) {
      const bool last_round = !pressing.load();
      while (keys.TakeDue(0, key)) taken.push_back(key);
      if (last_round) return;
    }
  });
  const auto accepted = PressFromThreads(keys, kPerThread, [](int) { return Dots{0}; });
  pressing = false;
  machine.join();

  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(accepted[static_cast<std::size_t>(t)], kPerThread);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * kPerThread));
  std::array<int, kThreads> next{};
  for (const HostKey& key : taken) {
    const int t = ThreadOf(key.keystroke);
    ASSERT_EQ(SequenceOf(key.keystroke), next[static_cast<std::size_t>(t)]) << "thread " << t;
    ++next[static_cast<std::size_t>(t)];
  }
  EXPECT_EQ(keys.EarliestDue(), ~Dots{0});
}

TEST(KeyController, ConcurrentKeysComeOutByDueTimeAndPressOrder) {
  KeyController keys;
  // Due times that interleave the threads' keys and repeat within each thread.
  PressFromThreads(keys, 200, [](int n) { return static_cast<Dots>(n / 3 * 100); });
  std::vector<HostKey> taken;
  HostKey key;
  while (keys.TakeDue(~Dots{0}, key)) taken.push_back(key);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * 200));
  EXPECT_TRUE(
      std::is_sorted(taken.begin(), taken.end(), [](const HostKey& a, const HostKey& b) { return a.due < b.due; }));
  std::array<int, kThreads> next{};
  for (const HostKey& k : taken) {
    const int t = ThreadOf(k.keystroke);
    ASSERT_EQ(SequenceOf(k.keystroke), next[static_cast<std::size_t>(t)]) << "thread " << t;
    ++next[static_cast<std::size_t>(t)];
  }
}

TEST(KeyController, AFullQueueRefusesExactlyTheKeysItCannotHold) {
  KeyController keys;
  const auto accepted = PressFromThreads(keys, 400, [](int) { return Dots{0}; });
  int total = 0;
  for (int count : accepted) total += count;
  EXPECT_EQ(total, static_cast<int>(KeyController::kCapacity));
  int taken = 0;
  HostKey key;
  while (keys.TakeDue(0, key)) ++taken;
  EXPECT_EQ(taken, total);
}

}  // namespace
}  // namespace platform::machine::pc
