#pragma once

// Which file "edit NAME" opens: the presentation names its documents relative to the working
// folder, as DOS did; an installed nocarrier keeps them in its data folder instead, so a name
// that is not in the working folder is looked up there.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::host::child {

// `name` itself when it is in `working` (the editor runs there; an empty `working` is not looked
// in), else the file of that name in `documents` when it is there (a name with a folder in it is
// not looked up), else nothing.
std::optional<std::filesystem::path> FindDocument(const std::string& name, const std::filesystem::path& working,
                                                  const std::filesystem::path& documents);

}  // namespace platform::host::child
