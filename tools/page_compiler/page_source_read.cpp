#include "tools/page_compiler/page_source_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools::page_compiler {

bool ReadPageSource(const std::string& path, std::string& text, std::string& error) {
  // Opened without waiting (a FIFO would wait for a writer), then looked at.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  struct stat status {};
  bool read_all = false;
  if (fstat(fd, &status) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    error = "is a directory, not a page source";
  } else if (!S_ISREG(status.st_mode)) {
    error = "not a regular file, not a page source";
  } else {
    // One byte more than allowed tells a file that is too large, even one that grows meanwhile.
    text.assign(kMaxPageSourceBytes + 1, '\0');
    std::size_t length = 0;
    for (;;) {
      const ssize_t count = read(fd, text.data() + length, text.size() - length);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        break;
      }
      length += static_cast<std::size_t>(count);
      if (count == 0 || length == text.size()) break;
    }
    if (error.empty() && length > kMaxPageSourceBytes) {
      error = "larger than " + std::to_string(kMaxPageSourceBytes) + " bytes, not a page source";
    } else if (error.empty()) {
      text.resize(length);
      read_all = true;
    }
  }
  close(fd);
  if (!read_all) text.clear();
  return read_all;
}

}  // namespace tools::page_compiler
