// DOS services: the environment, child programs and the vector exchange.

#include <string>

#include <gmock/gmock.h>

#include "platform/dos/dos.h"
#include "tests/platform/platform_fixture.h"

namespace platform::dos {
namespace {

using ::testing::ElementsAre;
using DosServices = PlatformTest;

TEST_F(DosServices, EnvironmentNamesAreCapitalsAndLongValuesReadAsNone) {
  host.environment.Set("NOCARRIER_TEST_PATH", "C:\\DOS\\COMMAND.COM");
  EXPECT_STREQ(dos::GetEnvironmentValue("nocarrier_Test_path").text, "C:\\DOS\\COMMAND.COM");
  EXPECT_STREQ(dos::GetEnvironmentValue("NOCARRIER_TEST_PAT").text, "");
  EXPECT_STREQ(dos::GetEnvironmentValue("NOCARRIER_UNSET").text, "");
  host.environment.Set("NOCARRIER_TEST_PATH", std::string(255, 'x'));
  EXPECT_EQ(std::string(dos::GetEnvironmentValue("NOCARRIER_TEST_PATH").text), std::string(255, 'x'));
  // Cut to 255 characters it would name another program.
  host.environment.Set("NOCARRIER_TEST_PATH", std::string(256, 'x'));
  EXPECT_STREQ(dos::GetEnvironmentValue("NOCARRIER_TEST_PATH").text, "");
}

TEST_F(DosServices, TheFirstEntryOfANameIsTheOneRead) {
  host.environment.Add("NOCARRIER_TEST_PATHS", "longer name");
  host.environment.Add("NOCARRIER_TEST_PATH", "first");
  host.environment.Add("NOCARRIER_TEST_PATH", "second");
  EXPECT_STREQ(dos::GetEnvironmentValue("nocarrier_test_path").text, "first");
}

TEST_F(DosServices, ChildGetsTheTailSplitIntoWordsBetweenTheExchanges) {
  dos::ExchangeVectors();
  dos::RunChildProgram("/bin/comspec", "/C edit sux1.dat");
  dos::RunChildProgram("/bin/comspec", "  /c   edit\tsux2.dat  ");
  dos::RunChildProgram("/bin/comspec", "");
  dos::ExchangeVectors();
  using harness::HostEvent;
  EXPECT_THAT(host.events(), ElementsAre(HostEvent::kHandOver, HostEvent::kChildRun, HostEvent::kChildRun,
                                         HostEvent::kChildRun, HostEvent::kTakeBack));
  ASSERT_EQ(host.runs().size(), 3u);
  for (const harness::ChildRun& run : host.runs()) EXPECT_EQ(run.path, "/bin/comspec");
  EXPECT_THAT(host.runs()[0].arguments, ElementsAre("/C", "edit", "sux1.dat"));
  EXPECT_THAT(host.runs()[1].arguments, ElementsAre("/c", "edit", "sux2.dat"));
  EXPECT_TRUE(host.runs()[2].arguments.empty());
}

TEST_F(DosServices, ChildThatCannotBeStartedIsNotRun) {
  dos::RunChildProgram("", "/C edit sux1.dat");
  dos::RunChildProgram("/bin/comspec", std::string(127, 'a').c_str());
  EXPECT_TRUE(host.runs().empty());
  dos::RunChildProgram("/bin/comspec", std::string(126, 'a').c_str());
  EXPECT_EQ(host.runs().size(), 1u);
}

TEST_F(DosServices, EndProgramEndsWithItsCode) {
  EXPECT_EQ(RunToEnd([] { dos::EndProgram(0); }), 0);
  EXPECT_EQ(RunToEnd([] { dos::EndProgram(255); }), 255);
}

}  // namespace
}  // namespace platform::dos
