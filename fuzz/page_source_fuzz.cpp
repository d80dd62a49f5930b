// Page sources of any bytes: no fault, and every error at a real position (a line of the text,
// a column within that line or just past its end).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/page_compiler/page_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> line_bytes = {0};
  for (const char c : text) {
    if (c == '\n') {
      line_bytes.push_back(0);
    } else {
      ++line_bytes.back();
    }
  }
  const auto page = tools::page_compiler::ParsePageSource(text);
  for (const auto& error : page.errors) {
    if (error.line < 1 || static_cast<std::size_t>(error.line) > line_bytes.size()) std::abort();
    if (error.column < 1 || static_cast<std::size_t>(error.column) > line_bytes[error.line - 1] + 1) std::abort();
    if (error.message.empty()) std::abort();
  }
  return 0;
}
