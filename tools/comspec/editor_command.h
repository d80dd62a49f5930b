#pragma once

// Which editor to run, the way git picks one: $VISUAL, then $EDITOR, each split into words
// with simple quoting and no shell; without either, the first of sensible-editor, nano and vi
// found along PATH.

#include <optional>
#include <string>
#include <vector>

namespace tools::comspec {

// Splits `command` into words at blanks. Single quotes keep everything up to the next single
// quote; double quotes keep everything but a backslash before " or \; outside quotes a
// backslash keeps the next character. Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitCommandWords(const std::string& command);

struct EditorChoice {
  std::vector<std::string> words;  // the program and its own arguments; empty when none found
  std::string error;               // why not, when words is empty
};

// The settings come in as arguments (null when unset) rather than from the environment.
EditorChoice ChooseEditor(const char* visual, const char* editor, const char* path);

// Whether "edit NAME" may open `name`: a name below the working folder, neither absolute nor
// with a ".." in it, so that the command tail cannot reach other files.
bool IsDocumentName(const std::string& name);

// `path` as the editor's last argument, never to be taken for one of its options or commands
// (vi's "+:!cmd", "-R", a response file's "@list"): a relative path that begins with anything
// but a letter, a digit, "_" or "." gets "./" before it.
std::string EditorFileArgument(const std::string& path);

}  // namespace tools::comspec
