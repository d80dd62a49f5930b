#include "platform/host/viewer/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::host::viewer {

std::optional<std::string> ReadDocumentFile(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer; it is refused below.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> bytes;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
      static_cast<std::size_t>(status.st_size) <= kMaxDocumentBytes) {
    bytes.emplace();
    char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        bytes->append(buffer, static_cast<std::size_t>(got));
        // A file that grew while read is cut at the bound.
        if (bytes->size() > kMaxDocumentBytes) bytes->resize(kMaxDocumentBytes);
        if (bytes->size() == kMaxDocumentBytes) break;
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        bytes.reset();
        break;
      }
    }
  }
  close(fd);
  return bytes;
}

}  // namespace platform::host::viewer
