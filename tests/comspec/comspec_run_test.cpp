// The built nocarrier-comspec with a fake editor that records its arguments, run in a working
// folder that holds some of the documents.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means the process did not exit by itself, for example because a signal killed
// it. Real codes run from 0 to 255, so the two cannot be confused.
struct Outcome {
  int exit_code = -1;
  std::string stderr_text;
};

// Builds a fresh folder tree for each test: a fake editor, a working folder with a few documents,
// and paths for the two output files. The tests start the interpreter there, then judge it by its
// exit code, its standard error and what the editor recorded.
class ComspecRunTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("comspec-run-" + std::to_string(getpid()));
    fs::create_directories(directory_ / "bin with blank");
    // The blank in the folder's name makes quoting count: an unquoted path would fall apart at the
    // blanks when the setting is split into words.
    editor_ = directory_ / "bin with blank" / "fake-editor";
    // One argument per line; the exit code comes from the file named by FAKE_EXIT, if set.
    std::ofstream(editor_) << "#!/bin/sh\n"
                              ": > \"$RECORD\"\n"
                              "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n"
                              "exit ${FAKE_EXIT:-0}\n";
    // The temporary stream has written and closed the script by the end of its statement. The
    // script still needs the execute right before it can be started.
    fs::permissions(editor_, fs::perms::owner_all);
    // The script empties this file whenever it starts, then writes its own path and its arguments,
    // so the file holds the latest run only. Until an editor has run it does not exist, and
    // several tests rely on that.
    record_ = directory_ / "record";
    stderr_file_ = directory_ / "stderr";
    working_ = directory_ / "working";
    fs::create_directories(working_);
    // There is no sux4.dat here, so tests that ask for it make the interpreter look elsewhere.
    for (const char* name : {"sux1.dat", "sux2.dat", "SUX3.DAT", "x"}) std::ofstream(working_ / name) << name;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Starts the interpreter with `arguments` and the environment settings (name=value) in
  // `environment`, in a process group of its own (as a shell starts a job) when `own_group`.
  // Standard input is `terminal` (a pseudo-terminal's name) or else /dev/null.
  pid_t StartComspec(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     bool own_group = false, const std::string& terminal = "") {
    // The child's branch never returns into the test framework: it ends in execv or in _exit,
    // which skips the exit handlers and buffered output inherited from the parent. Codes 97, 98
    // and 99 tell which step failed.
    const pid_t child = fork();
    if (child == 0) {
      // The new group's number is the child's own process id, so the caller can pass that id to
      // killpg.
      if (own_group) setpgid(0, 0);
      if (!freopen(terminal.empty() ? "/dev/null" : terminal.c_str(), "r", stdin)) _exit(97);
      // Starts from nothing, so an EDITOR or VISUAL set for the person running the tests has no
      // effect. The test's settings come after the defaults and can replace them, as one test does
      // with PATH.
      clearenv();
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("RECORD", record_.c_str(), 1);
      // putenv keeps the pointer it is given instead of copying the text, hence the strdup. The
      // copies go away with the process image at execv.
      for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
      freopen(stderr_file_.c_str(), "w", stderr);
      if (chdir(working_.c_str()) != 0) _exit(98);
      std::vector<char*> argv{const_cast<char*>(NOCARRIER_COMSPEC_PATH)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(NOCARRIER_COMSPEC_PATH, argv.data());
      _exit(99);
    }
    return child;
  }

  // Waits without a deadline, so it suits only runs that need no input or signal from the test.
  // Standard error is read after the process has ended.
  Outcome RunComspec(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    const pid_t child = StartComspec(arguments, environment);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, StderrText()};
  }

  std::string StderrText() {
    std::stringstream text;
    text << std::ifstream(stderr_file_).rdbuf();
    return text.str();
  }

  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Single quotes keep the path one word in EDITOR or VISUAL, while options added after them stay
  // words of their own.
  std::string Quoted() const { return "'" + editor_.string() + "'"; }

  fs::path directory_, editor_, record_, working_, stderr_file_;
};

TEST_F(ComspecRunTest, EditRunsTheEditorOnTheFileAndWaits) {
  const Outcome run = RunComspec({"/C", "edit", "sux1.dat"}, {"EDITOR=" + Quoted() + " --wait"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(Recorded(), (std::vector<std::string>{editor_.string(), "--wait", "sux1.dat"}));
}

TEST_F(ComspecRunTest, VisualComesBeforeEditorAndCaseDoesNotMatter) {
  // Choosing EDITOR by mistake would fail both checks: /bin/false exits with 1 and records
  // nothing.
  const Outcome run = RunComspec({"/c", "EDIT", "SUX3.DAT"}, {"VISUAL=" + Quoted() + " -v", "EDITOR=/bin/false"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(Recorded(), (std::vector<std::string>{editor_.string(), "-v", "SUX3.DAT"}));
}

TEST_F(ComspecRunTest, TheEditorsExitCodeIsTheInterpreters) {
  EXPECT_EQ(RunComspec({"/C", "edit", "x"}, {"EDITOR=" + Quoted(), "FAKE_EXIT=7"}).exit_code, 7);
}

TEST_F(ComspecRunTest, TheFallbackEditorIsFoundOnPath) {
  // The copy keeps the execute right, and its folder becomes the whole of PATH. The script still
  // works there, because its first line names /bin/sh in full and it uses only commands built into
  // the shell.
  fs::copy_file(editor_, directory_ / "nano");
  const Outcome run = RunComspec({"/C", "edit", "sux2.dat"}, {"PATH=" + directory_.string()});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(Recorded(), (std::vector<std::string>{(directory_ / "nano").string(), "sux2.dat"}));
}

TEST_F(ComspecRunTest, OtherCommandTailsAreAnErrorWithoutRunningAnything) {
  // In turn: no arguments, another command, no file name, and no /C.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"/C", "type", "sux1.dat"}, {"/C", "edit"}, {"edit", "sux1.dat"}}) {
    const Outcome run = RunComspec(arguments, {"EDITOR=" + Quoted()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.stderr_text.find("/C edit FILE"), std::string::npos) << run.stderr_text;
    EXPECT_FALSE(fs::exists(record_));
  }
}

TEST_F(ComspecRunTest, ADocumentNotInTheWorkingFolderComesFromTheDocumentsFolder) {
  const fs::path documents = directory_ / "documents";
  fs::create_directories(documents);
  std::ofstream(documents / "sux4.dat") << "installed";
  std::ofstream(documents / "sux1.dat") << "installed";
  struct Case {
    const char* name;
    // The file argument the editor must receive: the full path for an installed document, the bare
    // name for one in the working folder.
    std::string opened;
  };
  const Case cases[] = {
      {"sux4.dat", (documents / "sux4.dat").string()}, {"sux1.dat", "sux1.dat"},  // the working folder's copy wins
  };
  for (const Case& c : cases) {
    const Outcome run =
        RunComspec({"/C", "edit", c.name}, {"EDITOR=" + Quoted(), "NOCARRIER_DOCUMENTS=" + documents.string()});
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(Recorded(), (std::vector<std::string>{editor_.string(), c.opened})) << c.name;
  }
}

TEST_F(ComspecRunTest, TheBuildTreesInterpreterUsesTheSourceTreesDocuments) {
  // NOCARRIER_DOCUMENTS is not set in this run, so the folder has to come from the interpreter
  // itself.
  const Outcome run = RunComspec({"/C", "edit", "sux4.dat"}, {"EDITOR=" + Quoted()});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(Recorded(), (std::vector<std::string>{editor_.string(), NOCARRIER_SOURCE_DOCUMENTS "/sux4.dat"}));
}

TEST_F(ComspecRunTest, ADocumentFoundNowhereIsReportedWithoutRunningTheEditor) {
  const fs::path empty = directory_ / "no documents";
  fs::create_directories(empty);
  const Outcome run =
      RunComspec({"/C", "edit", "sux4.dat"}, {"EDITOR=" + Quoted(), "NOCARRIER_DOCUMENTS=" + empty.string()});
  EXPECT_EQ(run.exit_code, 2);
  // The message must name the document and both folders that were searched.
  EXPECT_NE(run.stderr_text.find("cannot find the document sux4.dat"), std::string::npos) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find(working_.string()), std::string::npos) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find(empty.string()), std::string::npos) << run.stderr_text;
  EXPECT_FALSE(fs::exists(record_));
}

// A name from the command tail reaches the editor as a file, never as one of its options or
// commands (vi's "+:!cmd"), and never names a file outside the working and documents folders.
TEST_F(ComspecRunTest, TheFileIsNeverAnOptionNorOutsideTheFolders) {
  // A file beside the working folder, which the refused names reach.
  const fs::path outside = directory_ / "outside";
  std::ofstream(outside) << "not a document";
  const std::string absolute = outside.string();
  const struct {
    std::string name;
    const char* opened;  // null: refused, the editor not run
  } cases[] = {
      {"+:!touch pwned", "./+:!touch pwned"},
      {"-R", "./-R"},
      {"@list", "./@list"},
      {"sux1.dat", "sux1.dat"},
      {".hidden", ".hidden"},
      {absolute, nullptr},
      {"../outside", nullptr},
      {"sub/../../outside", nullptr},
  };
  for (const auto& c : cases) {
    if (c.opened != nullptr) std::ofstream(working_ / c.name) << "a document";
    fs::remove(record_);
    const Outcome run = RunComspec({"/C", "edit", c.name}, {"EDITOR=" + Quoted()});
    if (c.opened == nullptr) {
      EXPECT_EQ(run.exit_code, 1) << c.name;
      EXPECT_NE(run.stderr_text.find("will not open"), std::string::npos) << run.stderr_text;
      EXPECT_FALSE(fs::exists(record_)) << c.name;
    } else {
      EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.stderr_text;
      EXPECT_EQ(Recorded(), (std::vector<std::string>{editor_.string(), c.opened}));
    }
  }
}

// waitpid with a deadline of ten seconds: the status, or nothing when `pid` did not change so.
std::optional<int> WaitWithin(pid_t pid, int options) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 at once while nothing has changed, so this looks again every
    // 10 ms. Passing WUNTRACED in `options` makes a stop count as a change too.
    if (waitpid(pid, &status, options | WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// As a shell sees its job: an editor that stops itself (not its group) stops the interpreter
// too, and continuing the interpreter continues the editor.
TEST_F(ComspecRunTest, AnEditorThatStopsItselfStopsTheInterpreterUntilItIsContinued) {
  const fs::path stopping = directory_ / "stopping-editor";
  std::ofstream(stopping) << "#!/bin/sh\n"
                             "kill -TSTP $$\n"
                             "echo resumed > \"$RECORD\"\n"
                             "exit 7\n";
  fs::permissions(stopping, fs::perms::owner_all);
  // The group's leader has its parent, the test, outside the group but in the same session, so the
  // group is not orphaned. In an orphaned group the system would discard SIGTSTP and nothing would
  // stop.
  const pid_t comspec = StartComspec({"/C", "edit", "x"}, {"EDITOR=" + stopping.string()}, true);

  const std::optional<int> stopped = WaitWithin(comspec, WUNTRACED);
  // The kill comes before the ASSERT, which leaves the test on failure and would otherwise leave
  // the processes behind. SIGKILL also ends stopped ones.
  if (!stopped) killpg(comspec, SIGKILL);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped)) << "the interpreter did not stop with its editor";
  EXPECT_FALSE(fs::exists(record_));
  // The signal goes to the interpreter alone, not to its group, so "resumed" is recorded only if
  // the interpreter continues the editor.
  kill(comspec, SIGCONT);
  const std::optional<int> ended = WaitWithin(comspec, 0);
  if (!ended) killpg(comspec, SIGKILL);
  ASSERT_TRUE(ended && WIFEXITED(*ended)) << "the interpreter did not end once continued";
  EXPECT_EQ(WEXITSTATUS(*ended), 7) << StderrText();
  EXPECT_EQ(Recorded(), std::vector<std::string>{"resumed"});
}

TEST_F(ComspecRunTest, AnEditorThatCannotStartIsReported) {
  const Outcome run = RunComspec({"/C", "edit", "x"}, {"EDITOR=/nonexistent/editor"});
  EXPECT_EQ(run.exit_code, 127);
  EXPECT_NE(run.stderr_text.find("/nonexistent/editor"), std::string::npos);
}

// On a terminal the reason stays until Enter: the presentation's menu comes back over the screen
// as soon as the interpreter ends.
TEST_F(ComspecRunTest, OnATerminalAFailureStaysUntilEnter) {
  const fs::path crashing = directory_ / "crashing-editor";
  std::ofstream(crashing) << "#!/bin/sh\nkill -SEGV $$\n";
  fs::permissions(crashing, fs::perms::owner_all);
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    int exit_code;
    const char* said;
  };
  // A crash is reported as a shell does it, 128 plus the signal number: 128 + 11 = 139 for
  // SIGSEGV.
  const Case cases[] = {
      {"an editor that cannot start", {"EDITOR=/nonexistent/editor"}, 127, "/nonexistent/editor"},
      {"an editor that fails", {"EDITOR=" + Quoted(), "FAKE_EXIT=3"}, 3, "exit status 3"},
      {"a document found nowhere", {"EDITOR=" + Quoted(), "NOCARRIER_DOCUMENTS=/nonexistent"}, 2, "sux4.dat"},
      {"an editor that crashes", {"EDITOR=" + crashing.string()}, 128 + SIGSEGV, "signal 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // O_NOCTTY keeps the new terminal from becoming the test's controlling terminal. The other end
    // can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Only the case with code 2 needs a missing document; "x" is in the working folder, so the
    // others get as far as the editor.
    const std::string document = c.exit_code == 2 ? "sux4.dat" : "x";
    const pid_t comspec = StartComspec({"/C", "edit", document}, c.environment, false, ptsname(master));
    // Gives the interpreter time to fail and print its prompt. The waitpid below then returns 0 if
    // it is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(comspec, &status, WNOHANG), 0) << "ended before Enter";
    EXPECT_NE(StderrText().find("Press Enter to go back."), std::string::npos) << StderrText();
    EXPECT_NE(StderrText().find(c.said), std::string::npos) << StderrText();
    // Plays the Enter key: what is written to the master side arrives as typed input on the
    // interpreter's standard input.
    ASSERT_EQ(write(master, "\n", 1), 1);
    const std::optional<int> ended = WaitWithin(comspec, 0);
    if (!ended) kill(comspec, SIGKILL);
    ASSERT_TRUE(ended && WIFEXITED(*ended));
    EXPECT_EQ(WEXITSTATUS(*ended), c.exit_code);
    // The master stays open until the interpreter has ended, as closing it would hang up the
    // terminal and could end the wait without Enter.
    close(master);
  }
}

// Without a terminal there is no one to press Enter: the interpreter ends at once. Nor is an
// editor ended on purpose (SIGTERM) a failure to dwell on.
TEST_F(ComspecRunTest, WithoutATerminalOrForAnEditorEndedOnPurposeNothingWaits) {
  // RunComspec gives /dev/null as standard input, so the same failure that waits on a terminal
  // must end here without a prompt.
  const Outcome run = RunComspec({"/C", "edit", "x"}, {"EDITOR=" + Quoted(), "FAKE_EXIT=3"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.stderr_text.find("Press Enter"), std::string::npos) << run.stderr_text;

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const fs::path ended = directory_ / "ended-editor";
  std::ofstream(ended) << "#!/bin/sh\nkill -TERM $$\n";
  fs::permissions(ended, fs::perms::owner_all);
  const pid_t comspec = StartComspec({"/C", "edit", "x"}, {"EDITOR=" + ended.string()}, false, ptsname(master));
  // Nothing is written to the master this time, so an interpreter waiting for Enter would run into
  // the deadline.
  const std::optional<int> status = WaitWithin(comspec, 0);
  if (!status) kill(comspec, SIGKILL);
  ASSERT_TRUE(status && WIFEXITED(*status)) << "waited for Enter";
  // 128 + 15 = 143: the signal still shows in the exit code, though nothing waits.
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  close(master);
}

}  // namespace
