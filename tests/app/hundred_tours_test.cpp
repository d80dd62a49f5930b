// A hundred tours in a row: the menu works as at first, nothing is allocated after start-up and
// the stack does not grow. This binary counts every operator new of the process.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "pages/page_store.h"
#include "platform/machine/keystrokes.h"
#include "tests/app/opening.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(alignment);
  if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace {

using harness::Frame;

constexpr int kTours = 100;

bool MenuWaitsForAnEntry(const Frame& frame) {
  return std::equal(frame.text.begin(), frame.text.end(), pages::PageStore[pages::MenuPage].begin()) &&
         frame.cursor_cell == 17 * 80 + 74;
}

TEST(HundredTours, LeaveTheMenuWorkingAsAtFirstWithoutAllocatingOrGrowingTheStack) {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("5\r", app_test::kHoldKeysMs);  // the first tour

  int tours = 1;
  bool started = false;
  std::uint64_t allocations_after_start = 0, allocations_after_tours = 0;
  std::uintptr_t deepest_in_first_tour = UINTPTR_MAX, deepest_in_last_tour = UINTPTR_MAX;
  bool menu_waiting = false;
  Frame first_menu, last_menu;
  scenario.OnEachFrame([&](const Frame& frame) {
    if (!started && frame.text[2 * (3 * 80 + 42)] == 'N') {
      started = true;  // the login scene runs: the start-up is over
      allocations_after_start = allocations.load();
    }
    const int marker = 0;
    const auto depth = reinterpret_cast<std::uintptr_t>(&marker);
    if (tours == 1) deepest_in_first_tour = std::min(deepest_in_first_tour, depth);
    if (tours == kTours) deepest_in_last_tour = std::min(deepest_in_last_tour, depth);

    const bool waiting = MenuWaitsForAnEntry(frame);
    if (waiting && !menu_waiting) {
      if (tours == 1) platform::machine::CopyFrame(frame, first_menu);
      if (tours < kTours) {
        ++tours;
        scenario.Type("5\r", platform::machine::ToMilliseconds(frame.start_time));
      } else {
        platform::machine::CopyFrame(frame, last_menu);
        allocations_after_tours = allocations.load();
        scenario.Type("0\r", platform::machine::ToMilliseconds(frame.start_time));
      }
    }
    menu_waiting = waiting;
  });
  const harness::Outcome outcome = scenario.Run(static_cast<std::uint64_t>(kTours + 1) * 50000);

  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(tours, kTours);
  ASSERT_TRUE(started);
  EXPECT_GT(allocations_after_start, 0u);  // the count works: setting up the machine allocates
  EXPECT_EQ(allocations_after_tours, allocations_after_start);
  EXPECT_GE(deepest_in_last_tour, deepest_in_first_tour);
  EXPECT_EQ(last_menu.text, first_menu.text);
  EXPECT_EQ(last_menu.cursor_cell, first_menu.cursor_cell);
  EXPECT_EQ(last_menu.dac, first_menu.dac);
  // The last entry still works: 0 leaves a blank screen.
  const auto& memory = scenario.machine().card().text_memory();
  EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 4000,
                          [](std::uint8_t byte) { return byte == ' ' || byte == 0x03; }));
}

}  // namespace
