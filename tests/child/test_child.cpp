// Records its arguments, the environment entries starting with NOCARRIER_ and its working
// directory, one per line, into the file named by NOCARRIER_CHILD_REPORT; then, if
// NOCARRIER_CHILD_SLEEP_MS is set, sleeps that long, and exits with NOCARRIER_CHILD_EXIT.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

int main(int argc, char** argv) {
  const char* report_path = std::getenv("NOCARRIER_CHILD_REPORT");
  if (!report_path) return 99;
  std::FILE* report = std::fopen(report_path, "w");
  if (!report) return 98;
  for (int i = 0; i < argc; ++i) std::fprintf(report, "arg %s\n", argv[i]);
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "NOCARRIER_", 10) == 0) std::fprintf(report, "env %s\n", *entry);
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) std::fprintf(report, "cwd %s\n", cwd);
  std::fclose(report);
  if (const char* sleep_ms = std::getenv("NOCARRIER_CHILD_SLEEP_MS")) {
    const long ms = std::atol(sleep_ms);
    timespec pause{ms / 1000, (ms % 1000) * 1'000'000};
    nanosleep(&pause, nullptr);
  }
  const char* exit_code = std::getenv("NOCARRIER_CHILD_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
