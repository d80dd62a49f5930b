#include "platform/host/child/document_lookup.h"

#include <system_error>

namespace platform::host::child {

namespace fs = std::filesystem;

std::optional<fs::path> FindDocument(const std::string& name, const fs::path& working, const fs::path& documents) {
  std::error_code error;
  const fs::path given(name);
  if (given.empty()) return std::nullopt;
  if (!working.empty() && fs::exists(working / given, error)) return given;
  if (documents.empty() || !given.has_filename() || given.has_parent_path()) return std::nullopt;
  const fs::path installed = documents / given;
  if (fs::exists(installed, error)) return installed;
  return std::nullopt;
}

}  // namespace platform::host::child
