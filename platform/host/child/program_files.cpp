#include "platform/host/child/program_files.h"

#include <system_error>

namespace platform::host::child {

namespace fs = std::filesystem;

namespace {

// Both compiled in by the build: the install layout relative to each executable's folder, and
// the build tree's own files.
constexpr const char* kProgramToInterpreter = NOCARRIER_PROGRAM_TO_INTERPRETER;
constexpr const char* kInterpreterToDocuments = NOCARRIER_INTERPRETER_TO_DOCUMENTS;
constexpr const char* kBuildProgram = NOCARRIER_BUILD_PROGRAM;
constexpr const char* kBuildInterpreter = NOCARRIER_BUILD_INTERPRETER;
constexpr const char* kSourceDocuments = NOCARRIER_SOURCE_DOCUMENTS;

bool SameFile(const fs::path& a, const char* b) {
  std::error_code error;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error) && !error;
}

}  // namespace

fs::path RunningExecutable() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : executable;
}

fs::path InterpreterFor(const fs::path& program) {
  if (SameFile(program, kBuildProgram)) return kBuildInterpreter;
  return (program.parent_path() / kProgramToInterpreter).lexically_normal();
}

fs::path DefaultInterpreter() {
  const fs::path program = RunningExecutable();
  return program.empty() ? fs::path() : InterpreterFor(program);
}

fs::path DocumentsFolderFor(const fs::path& interpreter, const char* override_folder) {
  if (override_folder != nullptr && *override_folder != '\0') return override_folder;
  if (interpreter.empty()) return {};
  if (SameFile(interpreter, kBuildInterpreter)) return kSourceDocuments;
  return (interpreter.parent_path() / kInterpreterToDocuments).lexically_normal();
}

}  // namespace platform::host::child
