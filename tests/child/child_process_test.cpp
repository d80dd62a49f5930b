// RunChildProgram with a real child process on the host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/child_process.h"
#include "platform/machine/machine.h"
#include "platform/start.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

class HostChildren final : public HostLink {
 public:
  void HandOverToChild() override {}
  void TakeBackFromChild() override {}
  bool RunChild(const char* path, char* const* arguments) override {
    started = host::RunChildProcess(path, arguments);
    ++runs;
    return started;
  }
  bool started = false;
  int runs = 0;
};

class ChildProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    report_path = ::testing::TempDir() + "nocarrier-child-report-" + std::to_string(getpid());
    std::remove(report_path.c_str());
    setenv("NOCARRIER_CHILD_REPORT", report_path.c_str(), 1);
    AttachMachine(pc, host);
    StartProgram();
  }
  void TearDown() override {
    unsetenv("NOCARRIER_CHILD_SLEEP_MS");
    std::remove(report_path.c_str());
  }
  std::vector<std::string> Report() {
    std::vector<std::string> lines;
    std::ifstream in(report_path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  machine::FreeRunningPacer pacer;
  machine::Machine pc{pacer};
  HostChildren host;
  std::string report_path;
};

TEST_F(ChildProgram, GetsItsArgumentsAndTheProgramsEnvironment) {
  setenv("NOCARRIER_MARK", "from the parent", 1);
  RunChildProgram(TEST_CHILD_PATH, "/C edit sux3.dat");
  EXPECT_TRUE(host.started);
  const std::vector<std::string> report = Report();
  ASSERT_GE(report.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(report.begin(), report.begin() + 4),
              ElementsAre(std::string("arg ") + TEST_CHILD_PATH, "arg /C", "arg edit", "arg sux3.dat"));
  EXPECT_THAT(report, Contains("env NOCARRIER_MARK=from the parent"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_THAT(report, Contains(std::string("cwd ") + cwd));
  unsetenv("NOCARRIER_MARK");
}

TEST_F(ChildProgram, ProgramWaitsUntilTheChildEnds) {
  setenv("NOCARRIER_CHILD_SLEEP_MS", "300", 1);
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
  EXPECT_EQ(host.runs, 2);  // refused before the host is asked
  EXPECT_TRUE(Report().empty());
}

}  // namespace
}  // namespace platform
