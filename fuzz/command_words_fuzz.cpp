// The command interpreter's two readers of untrusted text: the command tail it is given and the
// editor setting it splits into words. Beside no fault: a split is undone by quoting each word.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/text/command_tail.h"
#include "tools/comspec/editor_command.h"

namespace {

std::string SingleQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The tail as argument words, split at NUL bytes the way a process gets them.
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\0') {
      words.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  std::vector<const char*> argv = {"nocarrier-comspec"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  if (const auto file = platform::host::text::FileToEdit(static_cast<int>(argv.size()) - 1, argv.data())) {
    if (file->empty()) std::abort();
  }

  const std::string command = text.substr(0, text.find('\0'));
  const auto split = tools::comspec::SplitCommandWords(command);
  if (!split) return 0;
  std::string requoted;
  for (const std::string& word : *split) requoted += SingleQuoted(word) + " ";
  if (tools::comspec::SplitCommandWords(requoted) != split) std::abort();
  return 0;
}
