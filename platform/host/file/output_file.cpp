#include "platform/host/file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::host::file {

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_path_.empty() && !committed_) unlink(temporary_path_.c_str());
}

std::string OutputFile::Describe(const char* what) const {
  return std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno);
}

bool OutputFile::MayReplace(std::string& error) {
  target_ = path_;
  struct stat name {};
  if (lstat(path_.c_str(), &name) != 0) {
    if (errno == ENOENT) return true;
    error = Describe("create");
    return false;
  }
  struct stat file {};
  if (stat(path_.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
    if (S_ISLNK(name.st_mode)) {
      char* resolved = realpath(path_.c_str(), nullptr);
      if (resolved == nullptr) {
        error = Describe("create");
        return false;
      }
      target_ = resolved;
      std::free(resolved);
    }
    return true;
  }
  if (S_ISDIR(file.st_mode)) {
    errno = EISDIR;
    error = Describe("create");
  } else {
    error = "cannot write " + path_ + ": not a regular file";
  }
  return false;
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  // Found now, not by a rename after the whole run, and without opening what is there (a FIFO
  // would wait for a reader for ever).
  if (!MayReplace(error)) return false;
  std::vector<char> name(target_.begin(), target_.end());
  const char kSuffix[] = ".XXXXXX.part";
  name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with the terminating 0
  fd_ = mkostemps(name.data(), 5, O_CLOEXEC);
  if (fd_ < 0) {
    error = Describe("create");
    return false;
  }
  temporary_path_ = name.data();
  // mkstemps makes the file private; the new file gets the permissions of the one it replaces,
  // or those of any new file.
  struct stat replaced {};
  if (stat(target_.c_str(), &replaced) == 0) {
    fchmod(fd_, replaced.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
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
  // Whatever took the name meanwhile is not replaced unless it is a regular file.
  const std::string target = target_;
  if (!MayReplace(error) || target_ != target) {
    if (target_ != target) error = "cannot write " + path_ + ": it was changed while being written";
    return false;
  }
  if (rename(temporary_path_.c_str(), target_.c_str()) != 0) {
    error = Describe("create");
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace platform::host::file
