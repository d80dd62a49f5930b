#include "platform/host/record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::host::record {

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_path_.empty() && !committed_) unlink(temporary_path_.c_str());
}

std::string OutputFile::Describe(const char* what) const {
  return std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno);
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  // A folder under the name would refuse the rename only after the whole run.
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    error = Describe("create");
    return false;
  }
  std::vector<char> name(path.begin(), path.end());
  const char kSuffix[] = ".XXXXXX.part";
  name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with the terminating 0
  fd_ = mkostemps(name.data(), 5, O_CLOEXEC);
  if (fd_ < 0) {
    error = Describe("create");
    return false;
  }
  temporary_path_ = name.data();
  // mkstemps makes the file private; the recording gets the permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  return true;
}

bool OutputFile::Write(const void* data, std::size_t count, std::string& error) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      error = Describe("write");
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
    written_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

std::uint64_t OutputFile::size() const {
  struct stat status {};
  if (fd_ < 0 || fstat(fd_, &status) != 0) return written_;
  return static_cast<std::uint64_t>(status.st_size);
}

bool OutputFile::Commit(std::string& error) {
  // Space that ran out only now shows in fsync or close (network and copy-on-write file systems).
  const bool synced = fsync(fd_) == 0 || errno == EINVAL;
  const int sync_errno = errno;
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    if (!synced) errno = sync_errno;
    error = Describe("write");
    return false;
  }
  if (rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    error = Describe("create");
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace platform::host::record
