#include "platform/host/display/web/spoken_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/attribute_registers.h"
#include "platform/machine/dac_table.h"

namespace platform::host::display::web {
namespace {

// A frame in mode 3's colours with `rows` written from the top left, grey on black.
std::unique_ptr<machine::Frame> FrameOf(const std::vector<std::string_view>& rows) {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    frame->text[machine::CharacterOffset(cell)] = ' ';
    frame->text[machine::AttributeOffset(cell)] = 0x07;
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      frame->text[machine::CharacterOffset(machine::TextCell(static_cast<int>(column), static_cast<int>(row)))] =
          static_cast<std::uint8_t>(rows[row][column]);
    }
  }
  return frame;
}

class SpokenScreenTest : public ::testing::Test {
 protected:
  static void Speak(const std::string& text) { spoken.push_back(text); }
  void SetUp() override { spoken.clear(); }

  // Shows `rows` in frames of about 14 ms from `from_ms` up to `to_ms`.
  void Show(const std::vector<std::string_view>& rows, std::uint64_t from_ms, std::uint64_t to_ms) {
    auto frame = FrameOf(rows);
    for (std::uint64_t ms = from_ms; ms < to_ms; ms += 14) {
      frame->start_time = machine::Milliseconds(ms);
      screen_.OnFrame(*frame);
    }
  }

  static inline std::vector<std::string> spoken;
  SpokenScreen screen_{&Speak};
};

TEST_F(SpokenScreenTest, ALineTypedIsReadOnceWhenItHolds) {
  const std::string_view line = "login: guest";
  for (std::size_t letters = 1; letters <= line.size(); ++letters) {
    Show({line.substr(0, letters)}, letters * 100, letters * 100 + 100);
  }
  EXPECT_TRUE(spoken.empty());
  Show({line}, 1300, 3000);
  EXPECT_EQ(spoken, (std::vector<std::string>{"login: guest"}));
}

TEST_F(SpokenScreenTest, WhatStillSettlesAtTheEndIsRead) {
  Show({"NO CARRIER"}, 0, 100);
  EXPECT_TRUE(spoken.empty());
  auto last = FrameOf({"NO CARRIER"});
  last->start_time = machine::Milliseconds(114);
  last->program_ended = true;
  screen_.OnFrame(*last);
  EXPECT_EQ(spoken, (std::vector<std::string>{"NO CARRIER"}));
}

}  // namespace
}  // namespace platform::host::display::web
