#include "platform/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"

namespace platform::host::terminal {
namespace {

using namespace platform::machine;

std::vector<DecodedKey> Decode(KeyDecoder& decoder, const std::string& bytes) {
  decoder.Push(bytes.data(), bytes.size());
  std::vector<DecodedKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

DecodedKey Key(std::uint16_t keystroke) { return {false, keystroke}; }

TEST(KeyDecoderTest, BytesBecomePcKeystrokes) {
  struct Case {
    const char* bytes;
    DecodedKey expected;
  };
  const Case cases[] = {
      {"a", Key(0x1E61)},
      {"A", Key(0x1E41)},
      {"1", Key(0x0231)},
      {"6", Key(0x0736)},
      {" ", Key(0x3920)},
      {"-", Key(0x0C2D)},
      {"\r", Key(kKeyEnter)},
      {"\x7f", Key(kKeyBackspace)},
      {"\x08", Key(kKeyBackspace)},
      {"\t", Key(kKeyTab)},
      {"\x01", Key(0x1E01)},
      {"\x03", {true, 0}},
      {"\x1b[A", Key(kKeyUp)},
      {"\x1b[B", Key(kKeyDown)},
      {"\x1b[D", Key(kKeyLeft)},
      {"\x1b[C", Key(kKeyRight)},
      {"\x1bOA", Key(kKeyUp)},
      {"\x1b[H", Key(kKeyHome)},
      {"\x1b[F", Key(kKeyEnd)},
      {"\x1b[1~", Key(kKeyHome)},
      {"\x1b[4~", Key(kKeyEnd)},
      {"\x1b[5~", Key(kKeyPageUp)},
      {"\x1b[6~", Key(kKeyPageDown)},
      {"\x1b[2~", Key(kKeyInsert)},
      {"\x1b[3~", Key(kKeyDelete)},
      {"\x1bOP", Key(kKeyF1)},
      {"\x1bOS", Key(0x3E00)},
      {"\x1b[15~", Key(0x3F00)},
      {"\x1b[21~", Key(0x4400)},
      {"\x1b[23~", Key(kKeyF11)},
      {"\x1b[24~", Key(kKeyF12)},
      {"\xc3\xa9", Key(0x0082)},
      {"\xe2\x96\x88", Key(0x00DB)},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder("");
    const std::vector<DecodedKey> keys = Decode(decoder, c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.expected) << testing::PrintToString(std::string(c.bytes)) << " gave " << std::hex
                                   << keys[0].keystroke;
  }
}

TEST(KeyDecoderTest, KeysWithoutAPcKeystrokeAreLeftOut) {
  KeyDecoder decoder("");
  // Alt-x, Ctrl-Up and an unassigned function key among typed digits.
  const std::vector<DecodedKey> keys = Decode(decoder, "1\x1bx2\x1b[1;5A3\x1b[34~4");
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0332), Key(0x0433), Key(0x0534)};
  EXPECT_EQ(keys, expected);
}

TEST(KeyDecoderTest, ALoneEscapeWaitsBrieflyForTheRestOfASequence) {
  KeyDecoder decoder("");
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_GT(decoder.PendingWaitMs(), 0);
  EXPECT_LT(decoder.PendingWaitMs(), 200);
  EXPECT_EQ(decoder.Flush(), Key(kKeyEscape));
  EXPECT_EQ(decoder.PendingWaitMs(), -1);
  // A sequence split across two reads is still one key.
  EXPECT_TRUE(Decode(decoder, "\x1b[").empty());
  EXPECT_EQ(Decode(decoder, "B"), std::vector<DecodedKey>{Key(kKeyDown)});
}

TEST(KeyDecoderTest, ATypedLineKeepsItsOrder) {
  KeyDecoder decoder("");
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0D3D), Key(kKeyBackspace), Key(0x0635), Key(kKeyEnter)};
  EXPECT_EQ(Decode(decoder,
                   "1=\x7f"
                   "5\r"),
            expected);
}

}  // namespace
}  // namespace platform::host::terminal
