#include "platform/dos/dos.h"

#include <climits>
#include <cstring>

#include "platform/dos/attached_machine.h"
#include "platform/dos/program_data.h"
#include "platform/machine/program_terminated.h"

namespace platform::dos {

namespace {

constexpr std::size_t kMaxCommandTail = 126;
constexpr std::size_t kMaxEnvironmentName = 255;
// A tail of 126 characters has at most 63 words; with the program name and the end marker.
constexpr std::size_t kMaxChildArguments = kMaxCommandTail / 2 + 2;

PROGRAM_DATA bool vectors_exchanged;

}  // namespace

EnvironmentValue GetEnvironmentValue(const char* name) {
  EnvironmentValue result{};
  char wanted[kMaxEnvironmentName + 1];
  std::size_t length = 0;
  for (; name[length] != '\0' && length < kMaxEnvironmentName; ++length) {
    const char c = name[length];
    wanted[length] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  wanted[length] = '\0';
  for (char* const* entry = AttachedHost().Environment(); entry && *entry; ++entry) {
    if (std::strncmp(*entry, wanted, length) != 0 || (*entry)[length] != '=') continue;
    const char* value = *entry + length + 1;
    // A longer value cut to 255 characters would name some other file; it reads as none.
    if (std::strlen(value) <= kMaxEnvironmentValue) std::strcpy(result.text, value);
    break;
  }
  return result;
}

void ExchangeVectors() {
  vectors_exchanged = !vectors_exchanged;
  if (vectors_exchanged) {
    AttachedHost().HandOverToChild();
  } else {
    AttachedHost().TakeBackFromChild();
  }
}

void RunChildProgram(const char* path, const char* tail) {
  const std::size_t path_length = std::strlen(path);
  const std::size_t tail_length = std::strlen(tail);
  if (path_length == 0 || path_length >= PATH_MAX || tail_length > kMaxCommandTail) return;

  // The command tail becomes the child's arguments, split on blanks; no shell sees it.
  char words[kMaxCommandTail + 1];
  std::memcpy(words, tail, tail_length + 1);
  char* arguments[kMaxChildArguments];
  std::size_t count = 0;
  arguments[count++] = const_cast<char*>(path);
  for (char* c = words; *c != '\0';) {
    while (*c == ' ' || *c == '\t') *c++ = '\0';
    if (*c == '\0') break;
    arguments[count++] = c;
    while (*c != '\0' && *c != ' ' && *c != '\t') ++c;
  }
  arguments[count] = nullptr;

  machine::pc::Machine& pc = AttachedMachine();
  pc.Spend(0);  // the EXEC call is an access: a halt requested meanwhile ends the program here
  AttachedHost().RunChild(path, arguments);
  pc.Reanchor();
}

void EndProgram(int exit_code) { throw machine::ProgramTerminated{exit_code}; }

}  // namespace platform::dos
