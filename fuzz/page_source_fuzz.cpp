// Page sources of any bytes: no fault, and every error at a real position (a line of the text,
// a column within that line or just past its end).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "tools/page_compiler/page_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The bytes of each line, found with memchr: a loop of our own over every byte would be
  // instrumented and take a third of the run.
  std::vector<std::size_t> line_bytes;
  for (std::size_t at = 0;;) {
    const void* newline = at < text.size() ? std::memchr(text.data() + at, '\n', text.size() - at) : nullptr;
    if (newline == nullptr) {
      line_bytes.push_back(text.size() - at);
      break;
    }
    const auto end = static_cast<std::size_t>(static_cast<const char*>(newline) - text.data());
    line_bytes.push_back(end - at);
    at = end + 1;
  }
  const auto page = tools::page_compiler::ParsePageSource(text);
  for (const auto& error : page.errors) {
    if (error.line < 1 || static_cast<std::size_t>(error.line) > line_bytes.size()) std::abort();
    if (error.column < 1 || static_cast<std::size_t>(error.column) > line_bytes[error.line - 1] + 1) std::abort();
    if (error.message.empty()) std::abort();
  }
  return 0;
}
