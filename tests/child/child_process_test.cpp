// RunChildProgram through the launcher's DOS host with a real child process, and the display's
// hand-over around it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/start.h"
#include "platform/host/command/dos_host.h"
#include "platform/host/display/headless/headless_back_end.h"
#include "platform/machine/pc/machine.h"
#include "tests/harness/fake_host.h"

namespace platform::dos {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// The launcher's DOS host with an environment of the test's own, counting the runs.
class HostChildren final : public host::command::DosHost {
 public:
  explicit HostChildren(host::display::BackEnd& display) : DosHost(display) {}
  bool RunChild(const char* path, char* const* arguments) override {
    started = DosHost::RunChild(path, arguments);
    ++runs;
    return started;
  }
  char* const* Environment() const override { return environment.entries(); }
  harness::FakeEnvironment environment;
  bool started = false;
  int runs = 0;
};

class ChildProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so the file is removed both before and after each test.
    report_path = ::testing::TempDir() + "nocarrier-child-report-" + std::to_string(getpid());
    std::remove(report_path.c_str());
    // Without this entry the test child exits with 99 and writes nothing.
    host.environment.Set("NOCARRIER_CHILD_REPORT", report_path);
    AttachMachine(pc, host);
    StartProgram();
  }
  void TearDown() override { std::remove(report_path.c_str()); }
  // Gives an empty list when the file does not exist, which is how a test sees that no child left
  // a report.
  std::vector<std::string> Report() {
    std::vector<std::string> lines;
    std::ifstream in(report_path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  machine::FreeRunningPacer pacer;
  machine::pc::Machine pc{pacer};
  std::unique_ptr<host::display::BackEnd> display = host::display::headless::MakeHeadlessBackEnd();
  HostChildren host{*display};
  std::string report_path;
};

TEST_F(ChildProgram, GetsItsArgumentsAndTheProgramsEnvironment) {
  // The prefix matters: the child reports only entries that start with NOCARRIER_.
  host.environment.Set("NOCARRIER_MARK", "from the parent");
  RunChildProgram(TEST_CHILD_PATH, "/C edit sux3.dat");
  EXPECT_TRUE(host.started);
  const std::vector<std::string> report = Report();
  // Stops here on a short report, since begin() + 4 below would run past its end.
  ASSERT_GE(report.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(report.begin(), report.begin() + 4),
              ElementsAre(std::string("arg ") + TEST_CHILD_PATH, "arg /C", "arg edit", "arg sux3.dat"));
  EXPECT_THAT(report, Contains("env NOCARRIER_MARK=from the parent"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_THAT(report, Contains(std::string("cwd ") + cwd));
}

TEST_F(ChildProgram, ProgramWaitsUntilTheChildEnds) {
  host.environment.Set("NOCARRIER_CHILD_SLEEP_MS", "300");
  // The clock starts before the child does, so a slow start only lengthens the measured time and
  // cannot fail the lower bound.
  const auto start = std::chrono::steady_clock::now();
  RunChildProgram(TEST_CHILD_PATH, "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_THAT(Report(), Contains(std::string("arg ") + TEST_CHILD_PATH));
}

TEST_F(ChildProgram, MissingOrOverlongProgramsDoNotStart) {
  RunChildProgram("/nonexistent/command.com", "/C edit sux1.dat");
  EXPECT_EQ(host.runs, 1);
  EXPECT_FALSE(host.started);
  // No search along PATH: a bare name is a file in the working directory.
  RunChildProgram("true", "");
  EXPECT_FALSE(host.started);
  const std::string overlong = "/" + std::string(5000, 'a');
  RunChildProgram(overlong.c_str(), "");
  // Three calls, two runs: the missing path makes 1, the bare name makes 2, and the name of 5001
  // characters leaves it at 2.
  EXPECT_EQ(host.runs, 2);  // refused before the host is asked
  EXPECT_TRUE(Report().empty());
}

// The DOS layer's vector exchange is the display's hand-over, in order.
TEST(DosHost, HandsTheDisplayToTheChildAndTakesItBack) {
  struct Display final : host::display::BackEnd {
    bool Open() override { return true; }
    void Run(machine::HostPort&) override {}
    void Close() override {}
    void HandDisplayToChild() override { calls.push_back("hand over"); }
    void TakeDisplayBack() override { calls.push_back("take back"); }
    std::vector<std::string> calls;
  } display;
  host::command::DosHost dos_host(display);
  dos_host.HandOverToChild();
  dos_host.TakeBackFromChild();
  EXPECT_THAT(display.calls, ElementsAre("hand over", "take back"));
}

}  // namespace
}  // namespace platform::dos
