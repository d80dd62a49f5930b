// Terminal key bytes in random reads, two ways.
// As they are: no fault, no key the PC lacks (but Pause and the host controls'), at most a short
// sequence held back, and the same keys whichever way the bytes are split (no flush between the
// reads).
// As a model's stream: the input chooses keys of a table, each with the keystroke it must give,
// and puts the terminal's answers between them (control strings of every kind and form, with
// random text and either terminator, the reports the probe asks for, and pastes that carry
// both); the decoder must give exactly the table's keys, however the stream is split.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/display/terminal/key_decoder.h"
#include "platform/machine/keystrokes.h"

namespace {

using platform::host::display::terminal::DecodedKey;
using platform::host::display::terminal::KeyDecoder;
using platform::host::text::HostControl;
using namespace platform::machine;

void Drain(KeyDecoder& decoder, std::vector<DecodedKey>& keys) {
  while (auto key = decoder.Next()) {
    if (!key->is_break && !key->is_pause && key->keystroke == 0 && key->control == HostControl::kNone) std::abort();
    keys.push_back(*key);
  }
}

// Pushes `bytes` in reads of 1-16 bytes chosen by `seed`, draining after each.
std::vector<DecodedKey> DecodeSplit(KeyDecoder& decoder, std::string_view bytes, std::uint32_t seed) {
  std::vector<DecodedKey> keys;
  for (std::size_t at = 0; at < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t read = std::min<std::size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
    decoder.Push(bytes.data() + at, read);
    at += read;
    Drain(decoder, keys);
  }
  return keys;
}

void CheckRawBytes(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  KeyDecoder whole;
  std::vector<DecodedKey> whole_keys;
  whole.Push(bytes.data(), bytes.size());
  Drain(whole, whole_keys);

  KeyDecoder split;
  if (DecodeSplit(split, bytes, seed) != whole_keys) std::abort();
  if (split.PendingWaitMs() != whole.PendingWaitMs()) std::abort();

  // What is held back is the start of one key at most; the wait's end takes or drops it.
  while (auto key = whole.Flush()) whole_keys.push_back(*key);
  if (whole.PendingWaitMs() != -1) std::abort();
}

struct TableKey {
  std::string_view bytes;
  DecodedKey key;
};

constexpr DecodedKey Key(std::uint16_t keystroke) { return {false, keystroke}; }
constexpr DecodedKey Control(HostControl control) { return {false, 0, control}; }
constexpr DecodedKey Pause() { return {false, 0, HostControl::kNone, true}; }

// Keys as terminals send them, with what the PC gets for each.
const TableKey kKeys[] = {
    {"a", Key(0x1E61)},
    {"Z", Key(0x2C5A)},
    {"1", Key(0x0231)},
    {" ", Key(kKeySpace)},
    {"\r", Key(kKeyEnter)},
    {"\x7f", Key(kKeyBackspace)},
    {"\t", Key(kKeyTab)},
    {"\x03", {true, 0}},
    {"\x1b[A", Key(kKeyUp)},
    {"\x1bOB", Key(kKeyDown)},
    {"\x1b[1;2D", Key(kKeyLeft)},
    {"\x1b[H", Key(kKeyHome)},
    {"\x1b[5~", Key(kKeyPageUp)},
    {"\x1b[3~", Key(kKeyDelete)},
    {"\x1bOP", Key(kKeyF1)},
    {"\x1b[15~", Key(FunctionKeystroke(5))},
    {"\x1b[24~", Key(kKeyF12)},
    {"\x1b[[C", Key(FunctionKeystroke(3))},
    {"\x1bOq", Key(0x0231)},
    {"\xc3\xa9", Key(0x0082)},
    {"\xe2\x96\x88", Key(0x00DB)},
    {"\x1b[1;3D", Control(HostControl::kPreviousChapter)},
    {"\x1b[15;5~", Control(HostControl::kScreenshot)},
    {"\x1b\x13", Control(HostControl::kHoldClock)},
    {"\x13", Pause()},
    {"\x1b[57362u", Pause()},
};

// Keys that a paste types: its text.
const TableKey kPasted[] = {
    {"x", Key(0x2D78)}, {"2", Key(0x0332)}, {"\n", Key(kKeyEnter)}, {"\t", Key(kKeyTab)}, {"\xc3\xa9", Key(0x0082)},
};

// Answers that are control sequences, dropped whatever comes (the position report separately).
constexpr std::string_view kReports[] = {"\x1b[?62;4;22c", "\x1b[?2026;2$y", "\x1b[6;16;8t", "\x1b[?1;2c"};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A control string with random text: one of five kinds, 7-bit or 8-bit, ended by BEL or ST.
void AppendControlString(Input& input, std::string& stream) {
  constexpr char kIntroducers[] = {']', 'P', '_', '^', 'X'};
  constexpr char kEightBit[] = {'\x9d', '\x90', '\x9f', '\x9e', '\x98'};
  const std::uint8_t form = input.Next();
  const bool eight_bit = (form & 8) != 0;
  if (eight_bit) {
    stream += kEightBit[form % 5];
  } else {
    stream += '\x1b';
    stream += kIntroducers[form % 5];
  }
  const std::size_t length = input.Next() % 48;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = input.Next();
    if (!eight_bit && byte >= 0xF0) {
      stream += "\xe2\x96\x80";  // UTF-8 text, which only a 7-bit string may carry here
    } else {
      stream += static_cast<char>(0x20 + byte % 0x5F);
    }
  }
  switch (input.Next() % 3) {
    case 0: stream += '\x07'; break;
    case 1: stream += "\x1b\\"; break;
    default: stream += eight_bit ? "\x9c" : "\x1b\\"; break;
  }
}

void CheckModel(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint32_t seed = input.Next() * 2654435761u + 7;
  int reports_left = input.Next() % 4;
  KeyDecoder decoder;
  decoder.ExpectPositionReports(reports_left);

  std::string stream;
  std::vector<DecodedKey> expected;
  const auto append_answer = [&](std::uint8_t choice) {
    if (choice % 3 == 0 && reports_left > 0) {
      --reports_left;
      stream += "\x1b[" + std::to_string(1 + input.Next() % 30) + ";" + std::to_string(1 + input.Next() % 3) + "R";
    } else if (choice % 3 == 1) {
      stream += kReports[input.Next() % std::size(kReports)];
    } else {
      AppendControlString(input, stream);
    }
  };
  while (!input.empty()) {
    const std::uint8_t token = input.Next();
    switch (token % 4) {
      case 0:
      case 1: {
        const TableKey& key = kKeys[input.Next() % std::size(kKeys)];
        stream += key.bytes;
        expected.push_back(key.key);
        break;
      }
      case 2: append_answer(token / 4); break;
      default: {
        stream += "\x1b[200~";
        for (int n = input.Next() % 6; n > 0; --n) {
          if (input.Next() % 3 == 0) {
            append_answer(input.Next());
          } else {
            const TableKey& key = kPasted[input.Next() % std::size(kPasted)];
            stream += key.bytes;
            expected.push_back(key.key);
          }
        }
        stream += "\x1b[201~";
        break;
      }
    }
  }
  if (DecodeSplit(decoder, stream, seed) != expected) std::abort();
  if (decoder.PendingWaitMs() != -1) std::abort();
}

}  // namespace

// The first byte seeds the read sizes; the rest is the byte stream, and the model's choices.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CheckRawBytes(data, size);
  CheckModel(data, size);
  return 0;
}
