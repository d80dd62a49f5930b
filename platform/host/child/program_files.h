#pragma once

// Where nocarrier finds its command interpreter and its documents. An installed program finds
// them relative to its own executable, so an installation under any prefix works, staged under
// DESTDIR included; the executables of the build tree use the build tree's interpreter and the
// source tree's documents.

#include <filesystem>

namespace platform::host::child {

// The executable of this process; empty when the system does not tell.
std::filesystem::path RunningExecutable();

// The command interpreter that goes with the nocarrier executable `program`.
std::filesystem::path InterpreterFor(const std::filesystem::path& program);

// The command interpreter that goes with this process's executable; empty when that is unknown.
std::filesystem::path DefaultInterpreter();

// The folder of the documents that go with the command interpreter `interpreter`, unless
// `override_folder` (NOCARRIER_DOCUMENTS, null when unset) names one. Empty when neither is known.
std::filesystem::path DocumentsFolderFor(const std::filesystem::path& interpreter, const char* override_folder);

}  // namespace platform::host::child
