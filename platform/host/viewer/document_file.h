#pragma once

// The bytes of a document for the viewer: a regular file only (a FIFO, a device or a folder is
// refused without waiting on it) and no larger than a document can sensibly be.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::host::viewer {

inline constexpr std::size_t kMaxDocumentBytes = 1 << 20;

// Nothing when `path` cannot be read, is not a regular file or is larger than kMaxDocumentBytes.
std::optional<std::string> ReadDocumentFile(const std::filesystem::path& path);

}  // namespace platform::host::viewer
