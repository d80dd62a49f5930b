#pragma once

// A file written for the user (a recording, a screenshot). It is written under a temporary name
// beside the one asked for and renamed only when complete, so that a failed or interrupted write
// never leaves a half-written file under that name and never spoils one already there. Only a
// regular file is replaced: a name that is a folder, a device, a FIFO, a socket or a symbolic
// link to nothing is refused (a link to a regular file has that file replaced, the link kept).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::host::file {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Creates the temporary file beside `path`. False, with `error` set, when it cannot or when
  // `path` names something other than a regular file.
  bool Open(const std::string& path, std::string& error);
  bool Write(const void* data, std::size_t count, std::string& error);
  // Flushes and closes the temporary file and gives it the name asked for.
  bool Commit(std::string& error);

  const std::string& path() const { return path_; }
  // Where the bytes go until Commit: a child program (ffmpeg) may write there itself.
  const std::string& temporary_path() const { return temporary_path_; }
  // The temporary file's size: what was written through Write or by anyone else.
  std::uint64_t size() const;

 private:
  std::string Describe(const char* what) const;
  // Whether the name may be replaced: absent, or a regular file (through a link too). False,
  // with `error` set, otherwise.
  bool MayReplace(std::string& error);

  std::string path_;
  std::string target_;  // the name the file is renamed to: path_, or the file a link names
  std::string temporary_path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

}  // namespace platform::host::file
