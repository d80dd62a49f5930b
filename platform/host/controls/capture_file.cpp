#include "platform/host/controls/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::host::controls {

namespace {

// More captures than this in one second are refused rather than searched for.
constexpr int kMostInASecond = 100;

}  // namespace

std::string CaptureFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  struct stat status {};
  if (pictures != nullptr && *pictures != '\0' && stat(pictures, &status) == 0 && S_ISDIR(status.st_mode))
    return pictures;
  return ".";
}

std::optional<std::string> ReserveCaptureFile(const std::string& folder, std::time_t when, const char* extension,
                                              std::string& error) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "nocarrier-%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/" + stamp;
  for (int copy = 1; copy <= kMostInASecond; ++copy) {
    const std::string path = base + (copy == 1 ? "" : "-" + std::to_string(copy)) + extension;
    // O_EXCL: a file (or a link) of the name stays as it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  error = "cannot write " + base + extension + ": too many captures in one second";
  return std::nullopt;
}

}  // namespace platform::host::controls
