// Number entry on the emulated PC against a small model of its rules: the typed line editor
// (echo, Backspace, Esc, 126 characters, keys without a character ignored, control characters
// kept) and the number tokens (blanks, space or Tab, skipped across lines, at most 32 characters, sign, $ for
// hexadecimal, 32 bits, a malformed token ends all reading). Each input byte picks one keystroke.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/start.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"
#include "tests/harness/fake_host.h"

namespace {

using namespace platform::machine;
using platform::machine::pc::Machine;

constexpr int kReads = 4;
constexpr std::uint64_t kKeyIntervalMs = 2;

std::uint16_t KeystrokeOf(std::uint8_t byte) {
  static constexpr char kCharacters[] = "0123456789+-$abcdefABCDEF x.";
  static constexpr std::array<std::uint16_t, 10> kOthers = {kKeyEnter,
                                                            kKeyBackspace,
                                                            kKeyEscape,
                                                            kKeyTab,
                                                            kKeyF1,
                                                            0x48E0 /* grey Up */,
                                                            0x00E0 /* character E0h typed on the pad */,
                                                            0x1E01 /* Ctrl-A */,
                                                            0x007F,
                                                            0x00FF};
  const std::size_t pick = byte % (sizeof kCharacters - 1 + kOthers.size());
  if (pick < sizeof kCharacters - 1) return KeystrokeForCharacter(static_cast<std::uint8_t>(kCharacters[pick]));
  return kOthers[pick - (sizeof kCharacters - 1)];
}

// The lines the editor hands over, from the keystrokes alone.
std::vector<std::string> ModelLines(const std::vector<std::uint16_t>& keys) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::uint16_t key : keys) {
    const unsigned char ascii = key & 0xFF;
    if (ascii == 0 || (ascii == 0xE0 && (key >> 8) != 0)) continue;  // function, cursor and grey keys
    if (ascii == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (ascii == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (ascii == 0x1B) {
      line.clear();
    } else if (line.size() < 126) {
      line.push_back(static_cast<char>(ascii));
    }
  }
  return lines;
}

std::optional<std::int32_t> ModelNumber(const std::string& token) {
  std::size_t at = 0;
  const bool negative = at < token.size() && token[at] == '-';
  if (at < token.size() && (token[at] == '-' || token[at] == '+')) ++at;
  const bool hexadecimal = at < token.size() && token[at] == '$';
  if (hexadecimal) ++at;
  if (at == token.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const char* end = token.data() + token.size();
  const auto [stop, problem] = std::from_chars(token.data() + at, end, magnitude, hexadecimal ? 16 : 10);
  if (problem != std::errc() || stop != end) return std::nullopt;
  if (hexadecimal) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

// The numbers `kReads` reads give: tokens are runs of non-blanks within a line, cut at 32.
std::vector<std::int32_t> ModelReads(const std::vector<std::string>& lines) {
  std::vector<std::int32_t> values;
  bool failed = false;
  for (const std::string& line : lines) {
    for (std::size_t at = 0; at < line.size() && values.size() < kReads;) {
      if (line[at] == ' ' || line[at] == '\t') {
        ++at;
        continue;
      }
      std::size_t length = 0;
      while (length < 32 && at + length < line.size() && line[at + length] != ' ' && line[at + length] != '\t')
        ++length;
      const auto value = failed ? std::nullopt : ModelNumber(line.substr(at, length));
      failed = failed || !value;
      values.push_back(value.value_or(0));
      at += length;
    }
  }
  while (values.size() < kReads) values.push_back(0);  // only after a failure: no line left
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The host's key queue holds kCapacity keys at a time: the input's, then the closing lines.
  constexpr std::size_t kClosingKeys = 1 + 2 * kReads;
  if (size > KeyController::kCapacity - kClosingKeys) size = KeyController::kCapacity - kClosingKeys;
  std::vector<std::uint16_t> keys;
  for (std::size_t i = 0; i < size; ++i) keys.push_back(KeystrokeOf(data[i]));
  // Enough whole lines after the input that every read finds a token.
  keys.push_back(kKeyEnter);
  for (int i = 0; i < kReads; ++i) {
    keys.push_back(KeystrokeForCharacter('7'));
    keys.push_back(kKeyEnter);
  }

  FreeRunningPacer pacer;
  Machine pc(pacer);
  harness::FakeHost host(pc);
  platform::dos::AttachMachine(pc, host);
  platform::dos::StartProgram();
  platform::dos::TextAttribute = 0x0F;
  platform::dos::ClearConsole();
  platform::dos::PlaceCursor(75, 18);
  pc.SetVirtualTimeLimit(pc.now() + Milliseconds(kKeyIntervalMs * keys.size() + 10'000));
  // Spaced so that the keyboard buffer never fills: a typist, however fast, is read in time.
  const Dots start = pc.now();
  for (std::size_t i = 0; i < keys.size(); ++i)
    pc.keys().Press(keys[i], start + Milliseconds(kKeyIntervalMs * (i + 1)));

  std::vector<std::int32_t> read;
  try {
    for (int i = 0; i < kReads; ++i) read.push_back(platform::dos::ReadConsoleNumber());
  } catch (const VirtualTimeLimitReached&) {
    std::fputs("number entry: the reads did not end\n", stderr);
    std::abort();
  }
  const std::vector<std::int32_t> expected = ModelReads(ModelLines(keys));
  if (read != expected) {
    for (int i = 0; i < kReads; ++i) std::fprintf(stderr, "read %d: %d, model %d\n", i, read[i], expected[i]);
    std::abort();
  }
  return 0;
}
