// The show's chapters as the finder sees them in whole runs: every scene once, in order, at the
// frame that first shows it; the menu found under keys typed ahead; a document's chapter at the
// screen its child program starts from.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pages/page_list.h"
#include "pages/page_store.h"
#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/run/demo_script.h"
#include "platform/host/seek/seeking_host_link.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/chapter_pages.h"
#include "tests/harness/scenario.h"

namespace {

using platform::host::chapters::Chapter;
using platform::host::chapters::ChapterFinder;
using platform::host::chapters::ChapterPage;
using platform::host::chapters::DocumentChapterName;
using platform::machine::Dots;
using platform::machine::kDotsPerFrame;
using platform::machine::Milliseconds;

using harness::ChapterNames;

const std::vector<std::string> kTour = {"TourPage1", "TourPage2", "LoginPage", "TourPage3", "TourPage4",
                                        "TourPage5", "TourPage6", "TourPage7", "TourPage8", "TourPage9"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The first recorded frame whose text is the page's exactly.
std::size_t FirstFrameShowing(const harness::Scenario& run, pages::PageId page) {
  for (std::size_t i = 0; i < run.frames().size(); ++i) {
    if (run.frames()[i].text == pages::PageStore[page]) return i;
  }
  return run.frames().size();
}

TEST(ChapterFinder, FindsEverySceneOfTheDemonstrationInOrder) {
  const std::vector<ChapterPage> pages = harness::ChapterPagesByName();
  ChapterFinder finder(pages);
  harness::Scenario run;
  run.machine().AddFrameSink(finder);
  for (const platform::host::run::DemoKey& key : platform::host::run::DemoKeys())
    run.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  ASSERT_TRUE(run.Run(200'000).ended);
  run.machine().PublishFinalScreen();  // as the launchers do: the credits are the last screen

  EXPECT_EQ(ChapterNames(finder.chapters()), Joined({{"LoginPage", "TitlePage", "IntroPage", "MenuPage"},
                                                     kTour,
                                                     {"MenuPage", "EpiloguePage", "CreditsPage"}}));
  const std::vector<Chapter>& chapters = finder.chapters();
  // The login page comes after the start-up's calibration, its first letter typed at once; the
  // title replaces it whole.
  EXPECT_LT(chapters[0].start, Milliseconds(100));
  EXPECT_EQ(chapters[1].frame, FirstFrameShowing(run, pages::TitlePage));
  // The tour's first page comes after the blackout, at 40.1 s; each page is held 3 s.
  const Chapter& tour = chapters[4];
  EXPECT_EQ(tour.frame, FirstFrameShowing(run, pages::TourPage1));
  EXPECT_NEAR(static_cast<double>(platform::machine::ToMilliseconds(tour.start)), 40'100, 200);
  EXPECT_NEAR(static_cast<double>(platform::machine::ToMilliseconds(chapters[5].start - tour.start)), 3'000, 20);
  for (const Chapter& chapter : chapters) EXPECT_EQ(chapter.start, run.frames()[chapter.frame].start_time);
}

TEST(ChapterFinder, FindsTheMenuUnderAnEntryTypedAhead) {
  // 6 and Enter typed during the tour: the menu shows them at once, then goes into the blackout.
  const std::vector<ChapterPage> pages = harness::ChapterPagesByName();
  ChapterFinder finder(pages);
  harness::Scenario run;
  run.machine().AddFrameSink(finder);
  run.Type("x", 21'000);
  run.Type("5", 31'000);
  run.Type("\r", 36'500);
  run.Type("6\r", 60'000);
  run.Type(" ", 95'000);
  ASSERT_TRUE(run.Run(200'000).ended);
  run.machine().PublishFinalScreen();  // as the launchers do: the credits are the last screen
  EXPECT_EQ(ChapterNames(finder.chapters()), Joined({{"LoginPage", "TitlePage", "IntroPage", "MenuPage"},
                                                     kTour,
                                                     {"MenuPage", "EpiloguePage", "CreditsPage"}}));
}

TEST(ChapterFinder, OnlyTheChapterPagesBeginChaptersAndEachItsOwn) {
  // A table of two chapters, in another order than the pages', behind a blank page that is no
  // page the host knows: the other pages go on in the chapter running, and the blackout's
  // cleared screens begin none.
  const std::array<std::uint8_t, platform::machine::kTextPageBytes> blank{};
  const ChapterPage pages[] = {{"Blank", blank},
                               {"The menu", pages::PageStore[pages::MenuPage]},
                               {"The login", pages::PageStore[pages::LoginPage]}};
  ChapterFinder finder(pages);
  harness::Scenario run;
  run.machine().AddFrameSink(finder);
  for (const platform::host::run::DemoKey& key : platform::host::run::DemoKeys())
    run.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  ASSERT_TRUE(run.Run(200'000).ended);
  // The tour's second page goes on to the login page, the ninth back to the menu.
  EXPECT_EQ(ChapterNames(finder.chapters()),
            (std::vector<std::string>{"The login", "The menu", "The login", "The menu"}));
}

TEST(ChapterFinder, BeginsADocumentsChapterAtTheScreenItsChildStartsFrom) {
  const std::vector<ChapterPage> pages = harness::ChapterPagesByName();
  ChapterFinder finder(pages);
  harness::Scenario run;
  run.machine().AddFrameSink(finder);
  run.host().environment.Set("COMSPEC", "C:\\COMMAND.COM");
  platform::host::seek::SeekingHostLink host(run.host(), finder, nullptr);
  run.UseHost(host);
  run.Type("x", 21'000);
  run.Type("1", 31'000);
  run.Type("\r", 36'500);
  run.Type("6\r", 45'000);
  run.Type(" ", 52'000);
  ASSERT_TRUE(run.Run(200'000).ended);
  run.machine().PublishFinalScreen();  // as the launchers do: the credits are the last screen

  EXPECT_EQ(ChapterNames(finder.chapters()),
            (std::vector<std::string>{"LoginPage", "TitlePage", "IntroPage", "MenuPage", "Document sux1.dat",
                                      "MenuPage", "EpiloguePage", "CreditsPage"}));
  ASSERT_EQ(run.host().runs().size(), 1u);
  const Chapter& document = finder.chapters()[4];
  const Dots child_time = run.host().runs()[0].time;
  EXPECT_LE(document.start, child_time);
  EXPECT_GT(document.start + 2 * kDotsPerFrame, child_time);
  EXPECT_GT(finder.chapters()[5].start, child_time);
}

TEST(ChapterFinder, NamesADocumentByTheLastWordOfItsCommand) {
  struct Case {
    std::vector<const char*> arguments;
    std::string name;
  };
  const std::string long_word(100, 'a');
  const Case cases[] = {
      {{"C:\\COMMAND.COM", "/C", "edit", "sux1.dat"}, "Document sux1.dat"},
      {{"C:\\COMMAND.COM", "/C", "edit", "a\x1b[2Jb c\x7f"}, "Document a[2Jbc"},  // no control byte passes
      {{"C:\\COMMAND.COM", long_word.c_str()}, "Document " + std::string(64, 'a')},
      {{}, "Document "},
  };
  for (const Case& c : cases) {
    std::vector<char*> arguments;
    for (const char* argument : c.arguments) arguments.push_back(const_cast<char*>(argument));
    arguments.push_back(nullptr);
    EXPECT_EQ(DocumentChapterName(arguments.data()), c.name);
  }
}

TEST(ChapterFinder, StartsAgainWithNoChapterAfterARestart) {
  const std::vector<ChapterPage> pages = harness::ChapterPagesByName();
  ChapterFinder finder(pages);
  harness::Scenario run;
  run.machine().AddFrameSink(finder);
  run.Run(1'000);
  ASSERT_EQ(ChapterNames(finder.chapters()), std::vector<std::string>{"LoginPage"});
  finder.Restart();
  EXPECT_TRUE(finder.chapters().empty());
  // The same screen after the restart is the login's chapter again.
  auto frame = std::make_unique<platform::machine::Frame>();
  frame->text = run.frames().back().text;
  finder.OnFrame(*frame);
  EXPECT_EQ(ChapterNames(finder.chapters()), std::vector<std::string>{"LoginPage"});
}

}  // namespace
