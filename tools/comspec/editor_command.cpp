#include "tools/comspec/editor_command.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace tools::comspec {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::optional<std::string> FindOnPath(const std::string& program, const char* path) {
  if (path == nullptr) return std::nullopt;
  std::string directories = path;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = directories.find(':', start);
    std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (directory.empty()) directory.push_back('.');  // an empty entry is the working directory
    const std::string candidate = directory + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (IsBlank(c)) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string::npos) return std::nullopt;
      word += command.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= command.size()) return std::nullopt;
        if (command[i] == '"') break;
        if (command[i] == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\')) ++i;
        word += command[i];
      }
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

EditorChoice ChooseEditor(const char* visual, const char* editor, const char* path) {
  for (const char* setting : {visual, editor}) {
    if (setting == nullptr || *setting == '\0') continue;
    auto words = SplitCommandWords(setting);
    if (!words) return {{}, std::string("cannot read the editor command \"") + setting + "\": a quote is not closed"};
    if (!words->empty()) return {std::move(*words), {}};
  }
  for (const char* fallback : {"sensible-editor", "nano", "vi"}) {
    if (auto found = FindOnPath(fallback, path)) return {{*found}, {}};
  }
  return {{}, "no editor: set VISUAL or EDITOR, or install nano or vi"};
}

bool IsDocumentName(const std::string& name) {
  const std::filesystem::path path(name);
  if (name.empty() || path.is_absolute()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

std::string EditorFileArgument(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  const auto first = static_cast<unsigned char>(path[0]);
  if (std::isalnum(first) || first == '_' || first == '.') return path;
  return "./" + path;
}

}  // namespace tools::comspec
