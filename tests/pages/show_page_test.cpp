// ShowPage: the whole page over whatever the console typed, and nothing else touched.

#include "pages/show_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pages/page_store.h"
#include "platform/dos/console.h"
#include "platform/dos/start.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

TEST(ShowPage, ReplacesTheWholeBufferAndLeavesCursorAttributeColoursAndKeys) {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  scenario.Attach();
  platform::dos::StartProgram();
  platform::machine::pc::Machine& pc = scenario.machine();
  platform::dos::TextAttribute = 0x1E;
  platform::dos::ClearConsole();
  platform::dos::PlaceCursor(33, 7);
  platform::dos::WriteConsoleText("typed");  // the cursor moves on to column 38
  pc.keys().Press(platform::machine::KeystrokeForCharacter('k'));
  const auto dac_before = pc.card().dac().entries();
  for (const pages::PageId page : {pages::LoginPage, pages::TitlePage, pages::MenuPage}) {
    SCOPED_TRACE(static_cast<int>(page));
    pages::ShowPage(page);
    const auto& memory = pc.card().text_memory();
    EXPECT_TRUE(std::equal(pages::PageStore[page].begin(), pages::PageStore[page].end(), memory.begin()));
    int column = 0, row = 0;
    pc.video_bios().GetCursorPosition(column, row);
    EXPECT_EQ(column, 37);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(pc.card().crtc().cursor_location(), 6 * 80 + 37);
    EXPECT_EQ(platform::dos::TextAttribute, 0x1E);
    EXPECT_EQ(pc.card().dac().entries(), dac_before);
    EXPECT_EQ(pc.keyboard_buffer().Count(), 1);
  }
}

}  // namespace
