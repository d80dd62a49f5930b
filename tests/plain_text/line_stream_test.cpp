// The show as a stream of lines, over the demonstration: the login typed as it is typed, each
// page once when it is up, the menu's prompt as a line with the entry after it, and never a
// control sequence.

#include "platform/host/display/plain_text/line_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/run/demo_script.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

using platform::host::display::plain_text::LineStream;

// What each frame of the demonstration adds to the stream, the frames that add nothing left out.
std::vector<std::string> DemoStream() {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  for (const auto& key : platform::host::run::DemoKeys()) {
    scenario.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  LineStream stream;
  std::vector<std::string> pieces;
  scenario.OnEachFrame([&](const platform::machine::Frame& frame) {
    std::string out;
    stream.Update(frame, out);
    if (!out.empty()) pieces.push_back(out);
  });
  EXPECT_TRUE(scenario.Run(120'000).ended);
  scenario.machine().PublishFinalScreen();  // as the launcher does: the credits stay
  std::string out;
  stream.End(out);
  if (!out.empty()) pieces.push_back(out);
  return pieces;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LineStreamOfTheDemo, TypedAsTypedPagesOnceThePromptAsALine) {
  const std::vector<std::string> pieces = DemoStream();
  std::string all;
  for (const std::string& piece : pieces) all += piece;

  // The user name a letter at a time, after its prompt.
  std::size_t at = 0;
  while (at < pieces.size() && pieces[at].find("Enter your handle N") == std::string::npos) ++at;
  ASSERT_LT(at, pieces.size());
  for (const char letter : std::string("estor Vago")) {
    ASSERT_LT(++at, pieces.size());
    EXPECT_EQ(pieces[at], std::string(1, letter));
  }
  // The login's lines, in order, each a line of its own.
  std::size_t from = 0;
  for (const char* line : {"Enter your handle Nestor Vago\n", "Status ...... : LaMeR\n", "Password haxor\n",
                           "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!\n",
                           "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !\n", "NO CARRIER\n", "SUX presents\n",
                           "Welcome, caller.\n", "make your choice 5\n", "page 1 of 9\n", "make your choice 6\n",
                           "Thanks for calling THE SUX BOARD.", "Nestor Vago, who never"}) {
    const std::size_t found = all.find(line, from);
    ASSERT_NE(found, std::string::npos) << "no '" << line << "' after " << all.substr(from, 200);
    from = found;
  }
  // Each page once a time it comes up: the introduction once, the login twice (the tour's).
  EXPECT_EQ(Count(all, "Welcome, caller."), 1u);
  EXPECT_EQ(Count(all, "New callers type NEW."), 2u);
  EXPECT_EQ(Count(all, "page 9 of 9"), 1u);
  // The password typed on after the fields filled in at once: one line a login.
  EXPECT_EQ(Count(all, "\nPassword "), 2u);
  EXPECT_EQ(all.find('\x1b'), std::string::npos);
  EXPECT_EQ(all.find('\r'), std::string::npos);
  EXPECT_EQ(all.back(), '\n');
}

}  // namespace
