// nocarrier-comspec: carries out "/C edit FILE" by running the user's editor on FILE, waits
// for it and ends with its exit code. FILE is taken from the working folder, else from the
// installed documents. Any other command tail, or a FILE that is absolute or goes up with "..",
// is an error (exit code 1); a document found nowhere is reported (exit code 2).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/child/document_lookup.h"
#include "platform/host/child/job_wait.h"
#include "platform/host/child/program_files.h"
#include "platform/host/child/terminal_signals_ignored.h"
#include "platform/host/text/command_tail.h"
#include "tools/comspec/editor_command.h"

namespace {

constexpr int kUsageError = 1;
constexpr int kMissingDocument = 2;
constexpr int kCannotRun = 127;

int RunAndWait(std::vector<std::string> words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const platform::host::child::TerminalSignalsIgnored ignored;  // the editor's, while it runs

  const pid_t child = fork();
  if (child < 0) {
    std::perror("nocarrier-comspec: fork");
    return kCannotRun;
  }
  if (child == 0) {
    ignored.Restore();
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "nocarrier-comspec: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(kCannotRun);
  }
  // An editor that stops (Ctrl-Z in it) stops the interpreter too, so that the presentation
  // waiting for it sees the stop; the editor has our process group and terminal.
  const int status = platform::host::child::WaitForJob(child, 0, -1);
  if (status < 0) return kCannotRun;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// What went wrong is what the viewer sees in place of the editor: on a terminal it stays until
// Enter, since the presentation redraws its menu over it as soon as this ends.
void KeepOnScreen() {
  if (!isatty(STDIN_FILENO)) return;
  std::fputs("Press Enter to go back.", stderr);
  for (int c = 0; c != '\n' && c != EOF;) c = std::getchar();
}

void ReportMissingDocument(const std::string& name, const std::filesystem::path& working,
                           const std::filesystem::path& documents) {
  std::fprintf(stderr, "nocarrier-comspec: cannot find the document %s: it is not in %s", name.c_str(),
               working.c_str());
  if (!documents.empty()) std::fprintf(stderr, " nor in %s", documents.c_str());
  std::fputs("\n", stderr);
  KeepOnScreen();
}

// An editor that could not start has said why; one that failed may have too, above this.
int Reported(int exit_code) {
  if (exit_code == kCannotRun) {
    KeepOnScreen();
  } else if (exit_code > 128) {
    // Ended on purpose (by its user or the system) it needs no word; a crash does.
    const int signal_number = exit_code - 128;
    if (signal_number == SIGTERM || signal_number == SIGHUP || signal_number == SIGINT || signal_number == SIGKILL) {
      return exit_code;
    }
    std::fprintf(stderr, "nocarrier-comspec: the editor was ended by signal %d\n", signal_number);
    KeepOnScreen();
  } else if (exit_code != 0) {
    std::fprintf(stderr, "nocarrier-comspec: the editor ended with exit status %d\n", exit_code);
    KeepOnScreen();
  }
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  const auto file = platform::host::text::FileToEdit(argc, argv);
  if (!file) {
    std::fputs("nocarrier-comspec: only \"/C edit FILE\" is understood\n", stderr);
    return kUsageError;
  }
  // The editor is run without a shell; the name may not leave the folders, nor pass for an option.
  if (!tools::comspec::IsDocumentName(*file)) {
    std::fprintf(stderr, "nocarrier-comspec: will not open %s: a document is named without a folder above it\n",
                 file->c_str());
    KeepOnScreen();
    return kUsageError;
  }
  std::error_code no_folder;
  const std::filesystem::path working = std::filesystem::current_path(no_folder);
  const std::filesystem::path documents = platform::host::child::DocumentsFolderFor(
      platform::host::child::RunningExecutable(), std::getenv("NOCARRIER_DOCUMENTS"));
  const auto document = platform::host::child::FindDocument(*file, working, documents);
  if (!document) {
    ReportMissingDocument(*file, working, documents);
    return kMissingDocument;
  }
  tools::comspec::EditorChoice editor =
      tools::comspec::ChooseEditor(std::getenv("VISUAL"), std::getenv("EDITOR"), std::getenv("PATH"));
  if (editor.words.empty()) {
    std::fprintf(stderr, "nocarrier-comspec: %s\n", editor.error.c_str());
    KeepOnScreen();
    return kCannotRun;
  }
  editor.words.push_back(tools::comspec::EditorFileArgument(document->string()));
  return Reported(RunAndWait(std::move(editor.words)));
}
