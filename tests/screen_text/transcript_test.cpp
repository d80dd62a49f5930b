// The transcript: over the demonstration, the login's lines, the pages and the credits at their
// times and as the pages read; over made-up screens, when a changed row is written.

#include "platform/host/screen_text/transcript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pages/page_list.h"
#include "pages/page_store.h"
#include "platform/host/run/demo_script.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/page_screens.h"
#include "tests/harness/scenario.h"

namespace {

using platform::host::screen_text::EntryText;
using platform::host::screen_text::FormatEntry;
using platform::host::screen_text::FormatTime;
using platform::host::screen_text::ReadScreen;
using platform::host::screen_text::ScreenBytes;
using platform::host::screen_text::Transcript;
using platform::host::screen_text::TranscriptEntry;
using platform::machine::Milliseconds;
using Kind = TranscriptEntry::Kind;

// The page as the program stores it, read: what the transcript must hold for it.
std::vector<std::string> StoredPageLines(pages::PageId page) {
  const auto reading = ReadScreen(harness::ScreenOf(page));
  return {reading.lines.begin(), reading.lines.end()};
}

std::vector<TranscriptEntry> DemoTranscript() {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  for (const auto& key : platform::host::run::DemoKeys()) {
    scenario.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  std::vector<TranscriptEntry> entries;
  Transcript transcript([&](const TranscriptEntry& entry) { entries.push_back(entry); });
  platform::machine::Dots last = 0;
  scenario.OnEachFrame([&](const platform::machine::Frame& frame) {
    transcript.Add(frame, frame.start_time);
    last = frame.start_time;
  });
  EXPECT_TRUE(scenario.Run(120'000).ended);
  scenario.machine().PublishFinalScreen();  // as the launcher does: the credits stay
  transcript.Finish(last);
  return entries;
}

TEST(TranscriptOfTheDemo, HoldsTheLoginThePagesAndTheCreditsInOrderWithTimes) {
  const std::vector<TranscriptEntry> entries = DemoTranscript();
  // The login, a line an entry at the time its typing began, counted from the login's page.
  ASSERT_FALSE(entries.empty());
  ASSERT_EQ(entries[0].page, pages::LoginPage);
  const platform::machine::Dots login_shown = entries[0].time;
  const std::pair<std::uint64_t, std::string> login[] = {
      {0, "Enter your handle  Nestor Vago"},
      {2'200, "Status ...... : LaMeR"},
      {4'000, "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!"},
      {9'400, "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !"},
      {14'700, "NO CARRIER"},
  };
  std::size_t at = 1;
  for (const auto& [after_ms, line] : login) {
    while (at < entries.size() && !(entries[at].kind == Kind::kLine && entries[at].lines.front() == line)) ++at;
    ASSERT_LT(at, entries.size()) << "no " << line;
    // Within a frame of the scene's own time.
    const platform::machine::Dots expected = login_shown + Milliseconds(after_ms);
    EXPECT_LT((entries[at].time > expected ? entries[at].time - expected : expected - entries[at].time),
              platform::machine::kDotsPerFrame)
        << line;
    ++at;
  }
  EXPECT_EQ(FormatEntry(entries[at - 1]), FormatTime(entries[at - 1].time) + " NO CARRIER\n");
  // Then every page as the program's own store has it, in the order the demonstration shows
  // them: the title, the introduction, the menu, the tour (the login again inside it), the
  // menu, the epilogue and the credits.
  const pages::PageId expected[] = {pages::TitlePage, pages::IntroPage, pages::MenuPage,     pages::TourPage1,
                                    pages::TourPage2, pages::LoginPage, pages::TourPage3,    pages::TourPage4,
                                    pages::TourPage5, pages::TourPage6, pages::TourPage7,    pages::TourPage8,
                                    pages::TourPage9, pages::MenuPage,  pages::EpiloguePage, pages::CreditsPage};
  std::vector<pages::PageId> shown;
  for (std::size_t i = at; i < entries.size(); ++i) {
    if (entries[i].kind != Kind::kPage) continue;
    shown.push_back(static_cast<pages::PageId>(*entries[i].page));
    EXPECT_EQ(entries[i].lines, StoredPageLines(shown.back())) << pages::kPageList[shown.back()].display_name;
  }
  EXPECT_EQ(shown, std::vector<pages::PageId>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(entries[at].page, pages::TitlePage);
  EXPECT_LT(entries[at].time - login_shown, Milliseconds(15'100)) << "the title comes right after the login";
  // The credits' names, from the page itself.
  const std::string credits = EntryText(entries.back());
  for (const char* name : {"Dr. Drain", "Hex Maniak", "Lady Loop", "Zero Baud"}) {
    EXPECT_NE(credits.find(name), std::string::npos) << name;
  }
}

// A made-up screen: blanks, with `lines` from the top row.
platform::machine::FrameState Screen(std::initializer_list<std::string_view> lines) {
  platform::machine::FrameState frame;
  for (std::size_t at = 0; at < frame.text.size(); at += 2) frame.text[at] = ' ';
  std::size_t row = 0;
  for (const std::string_view line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) frame.text[(row * 80 + i) * 2] = static_cast<std::uint8_t>(line[i]);
    ++row;
  }
  return frame;
}

std::vector<std::string> Written(const std::vector<std::pair<std::uint64_t, platform::machine::FrameState>>& screens,
                                 std::uint64_t end_ms) {
  std::vector<std::string> written;
  Transcript transcript([&](const TranscriptEntry& entry) { written.push_back(FormatEntry(entry)); });
  for (const auto& [at_ms, frame] : screens) transcript.Add(frame, Milliseconds(at_ms));
  transcript.Finish(Milliseconds(end_ms));
  return written;
}

TEST(Transcript, ARowIsWrittenOnceItSettlesOrTheTypingMovesOn) {
  // "ab" typed a letter every 200 ms, then a second row at once: the first is done.
  EXPECT_EQ(Written({{0, Screen({})}, {100, Screen({"a"})}, {300, Screen({"ab"})}, {500, Screen({"ab", "c"})}}, 600),
            (std::vector<std::string>{"[00:00.1] ab\n", "[00:00.5] c\n"}));
  // A row still for half a second is written then; changed again, it is written again.
  EXPECT_EQ(
      Written(
          {{0, Screen({})}, {100, Screen({"a"})}, {700, Screen({"a"})}, {800, Screen({"ax"})}, {900, Screen({"ax"})}},
          1000),
      (std::vector<std::string>{"[00:00.1] a\n", "[00:00.8] ax\n"}));
  // Rows that become empty (a cleared screen) are not written.
  EXPECT_EQ(Written({{0, Screen({"hello"})}, {1000, Screen({})}}, 2000),
            (std::vector<std::string>{"[00:00.0] hello\n"}));
}

TEST(Transcript, APageIsWrittenInFullAndWhatWasTypedBeforeItFirst) {
  const platform::machine::FrameState login = harness::FrameOf(pages::LoginPage);
  platform::machine::FrameState typed = login;
  typed.text[(18 * 80) * 2] = 'N';  // row 19, where "NO CARRIER" goes
  const platform::machine::FrameState title = harness::FrameOf(pages::TitlePage);
  std::vector<TranscriptEntry> entries;
  Transcript transcript([&](const TranscriptEntry& entry) { entries.push_back(entry); });
  transcript.Add(login, 0);
  transcript.Add(typed, Milliseconds(14'700));
  transcript.Add(title, Milliseconds(14'800));  // sooner than the row would settle
  transcript.Add(login, Milliseconds(20'000));  // the login's page again, as it is stored
  transcript.Finish(Milliseconds(21'000));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].kind, Kind::kPage);
  EXPECT_EQ(entries[0].lines, StoredPageLines(pages::LoginPage));
  EXPECT_EQ(FormatEntry(entries[1]), "[00:14.7] N\n");
  EXPECT_EQ(entries[2].page, pages::TitlePage);
  EXPECT_EQ(FormatTime(entries[2].time), "[00:14.8]");
  EXPECT_EQ(entries[3].page, pages::LoginPage);
  // A page entry: its time alone, the 25 rows, an empty line.
  const std::string page = FormatEntry(entries[2]);
  EXPECT_EQ(page.substr(0, 10), "[00:14.8]\n");
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 1 + 25 + 1);
  EXPECT_EQ(page.substr(page.size() - 2), "\n\n");
}

TEST(Transcript, ARowIsWrittenAsSoonAsTheTypingMovesOn) {
  std::vector<std::string> written;
  Transcript transcript([&](const TranscriptEntry& entry) { written.push_back(FormatEntry(entry)); });
  transcript.Add(Screen({"ab"}), Milliseconds(100));
  transcript.Add(Screen({"ab", "c"}), Milliseconds(300));
  EXPECT_EQ(written, std::vector<std::string>{"[00:00.1] ab\n"});
}

TEST(Transcript, AnEntryTakenBackToThePagesOwnTextIsNoNewEntry) {
  const platform::machine::FrameState menu = harness::FrameOf(pages::MenuPage);
  platform::machine::FrameState typed = menu;
  typed.text[(17 * 80 + 74) * 2] = '5';  // column 75, row 18
  std::vector<std::string> lines;
  Transcript transcript([&](const TranscriptEntry& entry) {
    if (entry.kind == Kind::kLine) lines.push_back(entry.lines.front());
  });
  transcript.Add(menu, 0);
  transcript.Add(typed, Milliseconds(1'000));
  transcript.Add(typed, Milliseconds(2'000));
  transcript.Add(menu, Milliseconds(3'000));
  transcript.Finish(Milliseconds(4'000));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 16), "make your choice");
  EXPECT_EQ(lines[0].back(), '5');
}

TEST(Transcript, TimesToTheNearestTenth) {
  const std::pair<platform::machine::Dots, const char*> cases[] = {
      {0, "[00:00.0]"},
      {Milliseconds(14'700) - Milliseconds(12), "[00:14.7]"},  // a frame that began just before
      {Milliseconds(14'749), "[00:14.7]"},
      {Milliseconds(59'960), "[01:00.0]"},
      {Milliseconds(6'000'000), "[100:00.0]"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(FormatTime(time), text) << time;
}

}  // namespace
