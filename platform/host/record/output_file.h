#pragma once

// The file a recording goes into. It is written under a temporary name beside the one asked
// for and renamed only when complete, so that a failed or interrupted recording never leaves a
// half-written file under that name (and never spoils one already there).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::host::record {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Creates the temporary file beside `path`. False, with `error` set, when it cannot.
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

  std::string path_;
  std::string temporary_path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

}  // namespace platform::host::record
