// The terminal probe: which answers mean what, keys typed meanwhile kept in order, and a
// terminal that answers nothing costing no more than the deadline.

#include "platform/host/display/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::host::display::terminal::ProbeQueries;
using platform::host::display::terminal::ProbeReplyParser;
using platform::host::display::terminal::ProbeTerminal;
using platform::host::display::terminal::ReportedColour;
using platform::host::display::terminal::TerminalAbilities;

constexpr const char* kDa1 = "\x1b[?62;22c";

struct Case {
  const char* what;
  std::vector<std::string> chunks;  // as the reads return them
  bool done;
  TerminalAbilities expected;
  std::string other;
};

TEST(ProbeReplyParser, TakesTheAnswersAndLeavesTypedBytesInOrder) {
  const Case cases[] = {
      {"every answer, in one read",
       {"\x1b[?2026;2$y\x1b]4;1;rgb:aaaa/0000/0000\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;16;9t\x1b[?62;4;22c"},
       true,
       {true, true, true, true, true, 9, 16},
       ""},
      {"answers split anywhere",
       {"\x1b[?20", "26;1$", "y\x1b", "]4;1;rgb:1/2/3\x07\x1b[?6", "4;4c"},
       true,
       {true, true, true, true, false, 0, 0},
       ""},
      {"only DA1", {kDa1}, true, {true, false, false, false, false, 0, 0}, ""},
      {"mode 2026 unknown", {"\x1b[?2026;0$y", kDa1}, true, {true, false, false, false, false, 0, 0}, ""},
      {"mode 2026 permanently reset", {"\x1b[?2026;4$y", kDa1}, true, {true, false, false, false, false, 0, 0}, ""},
      {"kitty graphics refused",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", kDa1},
       true,
       {true, false, false, false, false, 0, 0},
       ""},
      {"keys typed before, between and after the answers",
       {"5\x1b[A", "\x1b[?2026;2$y\x1b", "x\r", kDa1, "6\r"},
       true,
       {true, true, false, false, false, 0, 0},
       "5\x1b[A\x1bx\r6\r"},
      {"UTF-8 typed meanwhile, a C1-looking byte among it",
       {"\xc3\x9b", kDa1},
       true,
       {true, false, false, false, false, 0, 0},
       "\xc3\x9b"},
      {"both repeats moved the cursor to column 3",
       {"\x1b[7;3R\x1b[7;3R", kDa1},
       true,
       {true, false, false, false, false, 0, 0, true, true},
       ""},
      {"only the ASCII repeat did",
       {"\x1b[7;3R", "\x1b[7;2R", kDa1},
       true,
       {true, false, false, false, false, 0, 0, true, false},
       ""},
      {"no repeat: column 2",
       {"\x1b[7;2R\x1b[7;2R", kDa1},
       true,
       {true, false, false, false, false, 0, 0, false, false},
       ""},
      {"xterm names itself",
       {"\x1bP>|XTerm(379)\x1b\\", kDa1},
       true,
       {true, false, false, false, false, 0, 0, false, false, true},
       ""},
      {"another terminal's name is no key either", {"\x1bP>|kitty(0.26.5)\x1b\\", kDa1}, true, {true}, ""},
      {"no answer: an unfinished sequence is typed bytes", {"1\x1b["}, false, {}, "1\x1b["},
      {"a sequence that never ends", {"\x1b]" + std::string(300, 'x')}, false, {}, "\x1b]" + std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeReplyParser parser;
    bool done = false;
    for (const std::string& chunk : c.chunks) done = parser.Push(chunk);
    parser.Finish();
    EXPECT_EQ(done, c.done);
    const TerminalAbilities& got = parser.abilities();
    EXPECT_EQ(got.answered, c.expected.answered);
    EXPECT_EQ(got.synchronized_output, c.expected.synchronized_output);
    EXPECT_EQ(got.palette_changes, c.expected.palette_changes);
    EXPECT_EQ(got.sixel, c.expected.sixel);
    EXPECT_EQ(got.kitty_graphics, c.expected.kitty_graphics);
    EXPECT_EQ(got.cell_width, c.expected.cell_width);
    EXPECT_EQ(got.cell_height, c.expected.cell_height);
    EXPECT_EQ(got.repeat_ascii, c.expected.repeat_ascii);
    EXPECT_EQ(got.repeat_utf8, c.expected.repeat_utf8);
    EXPECT_EQ(got.xterm, c.expected.xterm);
    EXPECT_EQ(parser.other_bytes(), c.other);
  }
}

// The default background as X11 writes colours, 1 to 4 hex digits a channel, after BEL or
// ST; anything else is no colour.
TEST(ProbeReplyParser, TakesTheDefaultBackgroundsColour) {
  struct Answer {
    const char* answer;
    bool reported;
    ReportedColour colour;
  };
  const Answer answers[] = {
      {"\x1b]11;rgb:1d1d/1f1f/2121\x1b\\", true, {0x1D1D, 0x1F1F, 0x2121}},
      {"\x1b]11;rgb:ffff/0000/8080\x07", true, {0xFFFF, 0x0000, 0x8080}},
      {"\x1b]11;rgb:1d/1f/21\x1b\\", true, {0x1D1D, 0x1F1F, 0x2121}},
      {"\x1b]11;rgb:f/8/0\x07", true, {0xFFFF, 0x8888, 0x0000}},
      {"\x1b]11;rgb:12345/0/0\x07", false, {}},
      {"\x1b]11;rgb:zz/00/00\x07", false, {}},
      {"\x1b]11;rgb:00/00\x07", false, {}},
      {"\x1b]11;rgb:00//00\x07", false, {}},
      {"\x1b]11;rgb:00/00/00/00\x07", false, {}},
      {"\x1b]11;#000000\x07", false, {}},
      {"\x1b]11;?\x07", false, {}},
  };
  for (const Answer& answer : answers) {
    ProbeReplyParser parser;
    parser.Push(std::string(answer.answer) + kDa1);
    EXPECT_EQ(parser.abilities().background_reported, answer.reported)
        << testing::PrintToString(std::string(answer.answer));
    if (answer.reported) {
      EXPECT_EQ(parser.abilities().background, answer.colour);
    }
    EXPECT_EQ(parser.other_bytes(), "");
  }
}

// In a codeset other than UTF-8 the second cursor report says whether the terminal took the two
// bytes of an e acute as one character (column 2) or as two (column 3).
TEST(ProbeReplyParser, ToldWhetherTheTerminalDecodesUtf8) {
  for (const auto& [report, decodes] : {std::pair{"\x1b[5;2R", true}, std::pair{"\x1b[5;3R", false}}) {
    ProbeReplyParser other_codeset(false);
    other_codeset.Push(std::string("\x1b[5;3R") + report + kDa1);
    EXPECT_EQ(other_codeset.abilities().decodes_utf8, decodes) << report;
    EXPECT_TRUE(other_codeset.abilities().repeat_ascii);
    EXPECT_FALSE(other_codeset.abilities().repeat_utf8);
  }
  ProbeReplyParser utf8(true);
  utf8.Push(std::string("\x1b[5;3R\x1b[5;2R") + kDa1);
  EXPECT_FALSE(utf8.abilities().decodes_utf8) << "not asked in UTF-8";
}

// A cell's size as the terminal gives it is taken only as far as a screen has room for it: a size
// of thousands of pixels (or one that overflows) is no size, and the picture is not drawn.
TEST(ProbeReplyParser, TakesOnlyACellSizeAScreenHasRoomFor) {
  struct Size {
    const char* answer;
    int width, height;
  };
  const Size sizes[] = {
      {"\x1b[6;16;9t", 9, 16},         {"\x1b[6;256;128t", 128, 256},
      {"\x1b[6;5000;5000t", 0, 0},     {"\x1b[6;1000;1000t", 0, 0},
      {"\x1b[6;257;9t", 0, 0},         {"\x1b[6;16;129t", 0, 0},
      {"\x1b[6;0;9t", 0, 0},           {"\x1b[6;16;0t", 0, 0},
      {"\x1b[6;30000000000;9t", 0, 0}, {"\x1b[6;16;99999999999t", 0, 0},
      {"\x1b[6;-16;9t", 0, 0},
  };
  for (const Size& size : sizes) {
    ProbeReplyParser parser;
    parser.Push(std::string(size.answer) + kDa1);
    EXPECT_EQ(parser.abilities().cell_width, size.width) << testing::PrintToString(std::string(size.answer));
    EXPECT_EQ(parser.abilities().cell_height, size.height) << testing::PrintToString(std::string(size.answer));
  }
}

// The cursor reports asked for and not come by the deadline may come later, as bytes that look
// like a key: the key decoder is told how many.
TEST(ProbeReplyParser, CountsThePositionReportsStillToCome) {
  struct Count {
    bool utf8;
    std::string answers;
    int unanswered;
  };
  const Count counts[] = {
      {true, "", 2},   {true, "\x1b[1;3R", 1}, {false, "", 2}, {true, std::string("\x1b[1;3R") + kDa1, 0},
      {true, kDa1, 0},  // answers come in order: none can come after DA1's
  };
  for (const Count& count : counts) {
    ProbeReplyParser parser(count.utf8);
    parser.Push(count.answers);
    parser.Finish();
    EXPECT_EQ(parser.abilities().unanswered_position_reports, count.unanswered)
        << testing::PrintToString(count.answers);
  }
}

TEST(ProbeReplyParser, AsksForDa1Last) {
  const std::string queries = ProbeQueries();
  EXPECT_TRUE(queries.ends_with("\x1b[c"));
  EXPECT_EQ(queries.find("\x1b[c"), queries.size() - 3);
  // A terminal of another codeset gets nothing but ASCII and the two bytes of an e acute, which
  // no 8-bit codeset takes for C1 controls (80h-9Fh); DA1 still last.
  const std::string ascii = ProbeQueries(false);
  EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x80 || code >= 0xA0;
  }));
  EXPECT_EQ(
      std::count_if(ascii.begin(), ascii.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; }), 2);
  EXPECT_TRUE(ascii.ends_with("\x1b[c"));
}

// A terminal at the other end of a socket pair: reads the queries, then answers (or not).
TEST(ProbeTerminal, ReadsTheAnswersOfATerminalAndGivesUpOnASilentOne) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answering terminal" : "silent terminal");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::string received;
    std::thread terminal([&] {
      char bytes[256];
      while (received.find("\x1b[c") == std::string::npos) {
        const ssize_t count = read(ends[1], bytes, sizeof bytes);
        if (count <= 0) return;
        received.append(bytes, static_cast<std::size_t>(count));
      }
      if (answers) {
        const std::string answer = std::string("7\x1b[?2026;2$y") + kDa1 + "8";
        ASSERT_EQ(write(ends[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
      }
    });
    std::string typed;
    const TerminalAbilities abilities = ProbeTerminal(ends[0], ends[0], std::chrono::milliseconds(300), typed);
    terminal.join();
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(received, ProbeQueries());
    EXPECT_EQ(abilities.answered, answers);
    EXPECT_EQ(abilities.synchronized_output, answers);
    // "7" and "8" came with the answers: typed keys.
    EXPECT_EQ(typed, answers ? "78" : "");
  }
}

// A terminal that stopped reading before the start: its buffer is full, and the probe gives up
// within its deadline instead of waiting for it to take the queries.
TEST(ProbeTerminal, GivesUpOnATerminalThatTakesNoQueries) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (write(ends[0], filler.data(), filler.size()) > 0) {
  }
  std::string typed;
  auto probe = std::async(std::launch::async,
                          [&] { return ProbeTerminal(ends[0], ends[0], std::chrono::milliseconds(200), typed); });
  const bool ended = probe.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "still writing the queries after 5 s";
  if (!ended) {
    // Read the terminal's side so that the probe can finish.
    char bytes[4096];
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    while (probe.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
      (void)!read(ends[1], bytes, sizeof bytes);
  }
  EXPECT_FALSE(probe.get().answered);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
