// Terminal key bytes in random reads: no fault, no key the PC lacks, at most a short sequence
// held back, and the same keys whichever way the bytes are split (no flush between the reads).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host/display/terminal/key_decoder.h"

namespace {

using platform::host::display::terminal::DecodedKey;
using platform::host::display::terminal::KeyDecoder;

void Drain(KeyDecoder& decoder, std::vector<DecodedKey>& keys) {
  while (auto key = decoder.Next()) {
    if (!key->is_break && key->keystroke == 0) std::abort();
    keys.push_back(*key);
  }
}

}  // namespace

// The first byte seeds the read sizes (1-16 bytes); the rest is the byte stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint32_t seed = data[0] * 2654435761u + 1;
  const auto* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t count = size - 1;

  KeyDecoder whole;
  std::vector<DecodedKey> whole_keys;
  whole.Push(bytes, count);
  Drain(whole, whole_keys);

  KeyDecoder split;
  std::vector<DecodedKey> split_keys;
  for (std::size_t at = 0; at < count;) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t read = std::min<std::size_t>(1 + (seed >> 16) % 16, count - at);
    split.Push(bytes + at, read);
    at += read;
    Drain(split, split_keys);
  }
  if (split_keys != whole_keys) std::abort();
  if (split.PendingWaitMs() != whole.PendingWaitMs()) std::abort();

  // What is held back is the start of one key at most; the wait's end takes or drops it.
  while (auto key = whole.Flush()) whole_keys.push_back(*key);
  if (whole.PendingWaitMs() != -1) std::abort();
  return 0;
}
