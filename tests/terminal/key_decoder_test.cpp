#include "platform/host/display/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"

namespace platform::host::display::terminal {
namespace {

using namespace platform::machine;

std::vector<DecodedKey> Decode(KeyDecoder& decoder, const std::string& bytes) {
  decoder.Push(bytes.data(), bytes.size());
  std::vector<DecodedKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

DecodedKey Key(std::uint16_t keystroke) { return {false, keystroke}; }
DecodedKey Pause() { return {false, 0, text::HostControl::kNone, true}; }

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
      {" ", Key(kKeySpace)},
      {"-", Key(0x0C2D)},
      {"\r", Key(kKeyEnter)},
      {"\x7f", Key(kKeyBackspace)},
      {"\x08", Key(kKeyBackspace)},
      {"\t", Key(kKeyTab)},
      {"\x01", Key(0x1E01)},
      {"\x03", {true, 0}},
      {"\x13", Pause()},         // Ctrl-S: Pause
      {"\x1b[57362u", Pause()},  // the kitty keyboard protocol's Pause
      {"\x1b[57362;1u", Pause()},
      {"\x1b[57362;5u", {true, 0}},                                  // ... with Ctrl: Break
      {"\x1b[57362;3u", {false, 0, text::HostControl::kHoldClock}},  // ... with Alt: the host's clock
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
      {"\x1b[1;2A", Key(kKeyUp)},  // Shift with a cursor key is the key
      {"\x1b[Z", Key(kKeyTab)},
      {"\x1b[7~", Key(kKeyHome)},  // rxvt
      {"\x1b[8~", Key(kKeyEnd)},   // rxvt
      {"\x1b[11~", Key(kKeyF1)},   // rxvt
      {"\x1b[[A", Key(kKeyF1)},    // Linux console
      {"\x1b[[E", Key(0x3F00)},    // Linux console F5
      {"\x1bOH", Key(kKeyHome)},
      {"\x1bOM", Key(kKeyEnter)},  // keypad Enter in application keypad mode
      {"\x1bOq", Key(0x0231)},     // keypad 1 in application keypad mode
      {"\xc3\xa9", Key(0x0082)},
      {"\xe2\x96\x88", Key(0x00DB)},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    const std::vector<DecodedKey> keys = Decode(decoder, c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.expected) << testing::PrintToString(std::string(c.bytes)) << " gave " << std::hex
                                   << keys[0].keystroke;
  }
}

TEST(KeyDecoderTest, TheHostControlsKeysAreTheHostsAndNeverThePcs) {
  using platform::host::text::HostControl;
  const struct {
    const char* bytes;
    HostControl control;
  } cases[] = {
      {"\x1b[1;3D", HostControl::kPreviousChapter},  // Alt+Left
      {"\x1b[1;3C", HostControl::kNextChapter},      // Alt+Right
      {"\x1b[15;5~", HostControl::kScreenshot},      // Ctrl+F5
      {"\x1b[15;7~", HostControl::kRecording},       // Ctrl+Alt+F5
      {"\x1b[23;5~", HostControl::kSlower},          // Ctrl+F11
      {"\x1b[24;5~", HostControl::kFaster},          // Ctrl+F12
      {"\x1b\x13", HostControl::kHoldClock},         // Alt+Ctrl-S, the terminal's Alt+Pause
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    const std::vector<DecodedKey> keys = Decode(decoder, std::string("1") + c.bytes + "2");
    const std::vector<DecodedKey> expected = {Key(0x0231), {false, 0, c.control}, Key(0x0332)};
    EXPECT_EQ(keys, expected) << testing::PrintToString(std::string(c.bytes));
  }
  // The same keys with other modifiers are no control, and no PC key either.
  for (const char* bytes : {"\x1b[1;5D", "\x1b[15;3~", "\x1b[23;7~", "\x1b[1;7C"}) {
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, bytes), std::vector<DecodedKey>{}) << testing::PrintToString(std::string(bytes));
  }
}

TEST(KeyDecoderTest, KeysWithoutAPcKeystrokeAreLeftOut) {
  KeyDecoder decoder;
  // Alt-x, Ctrl-Up and an unassigned function key among typed digits.
  const std::vector<DecodedKey> keys = Decode(decoder, "1\x1bx2\x1b[1;5A3\x1b[34~4");
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0332), Key(0x0433), Key(0x0534)};
  EXPECT_EQ(keys, expected);
}

// Control sequences that are no key are read to their end and dropped, whatever their bytes:
// the keys typed around them come through unchanged.
TEST(KeyDecoderTest, SequencesThatAreNoKeyTypeNothing) {
  const char* const sequences[] = {
      "\x1b[ A",      "\x1b[ H",     "\x1b[/P",   "\x1b[ Z",         "\x9b",
      "\xc2\x9b",     "\x1b[u",      "\x1b[;u",   "\x1b[>~",         "\x1b[=~",
      "\x1b[?1;2c",   "\x1b[12;40R", "\x1b[3:2~", "\x1b[1;2;3;4;5~", "\x1b[34~",
      "\x1b[200~",    "\x1b[201~",   "\x1b[M !!", "\x1b[<0;10;5M",   "\x1b[99999999999999999999~",
      "\x1bO5P",      "\x1b\x03",    "\x1b[[Z",   "\x1bOz",          "\xff",
      "\xed\xa0\x80", "\xc1\x81",    "\x80",
  };
  for (const char* sequence : sequences) {
    KeyDecoder decoder;
    const std::vector<DecodedKey> keys = Decode(decoder, std::string("1") + sequence + "2");
    const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0332)};
    EXPECT_EQ(keys, expected) << testing::PrintToString(std::string(sequence));
    EXPECT_EQ(decoder.PendingWaitMs(), -1) << testing::PrintToString(std::string(sequence));
  }
}

// The terminal's answers come as control strings, after the probe's deadline over a slow link:
// their text is no key, whichever kind they are, and however they end.
TEST(KeyDecoderTest, ControlStringsTypeNothing) {
  const std::string strings[] = {
      "\x1b]11;rgb:0000/0000/0000\x07",       // OSC, ended by BEL
      "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\",    // OSC, ended by ST
      "\x1b_Gi=31;OK\x1b\\",                  // APC: the kitty graphics reply
      "\x1bP>|XTerm(388)\x1b\\",              // DCS: XTVERSION
      "\x1bP1$r0m\x1b\\",                     // DCS: DECRQSS
      "\x1b^private\x1b\\",                   // PM
      "\x1bXstart of string\x1b\\",           // SOS
      "\23511;rgb:0/0/0\234",                 // 8-bit OSC (9Dh) and ST (9Ch): octal, as "\x9d11" would be one escape
      "\x90>|xterm\x1b\\",                    // 8-bit DCS, 7-bit ST
      "\x9fGi=31;OK\x07",                     // 8-bit APC
      "\x9ePM\x9c",                           // 8-bit PM
      "\x98SOS\x9c",                          // 8-bit SOS
      "\x1b]2;caf\xc3\xa9 \xe2\x96\x88\x07",  // UTF-8 text
      "\x1b]" + std::string(1000, 'x') + "\x07",
  };
  for (const std::string& string : strings) {
    KeyDecoder decoder;
    const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0332)};
    EXPECT_EQ(Decode(decoder, "1" + string + "2"), expected) << testing::PrintToString(string);
    EXPECT_EQ(decoder.PendingWaitMs(), -1) << testing::PrintToString(string);
  }
}

// As in a terminal, another control byte ends a string and is read on its own: what a string
// cut off is followed by is not lost in it (Enter, Ctrl-C, a cursor key).
TEST(KeyDecoderTest, AControlByteEndsAControlString) {
  KeyDecoder decoder;
  const std::vector<DecodedKey> expected = {Key(kKeyEnter), DecodedKey{true, 0}, Key(kKeyUp), Key(0x0231)};
  EXPECT_EQ(Decode(decoder, "\x1b]11;rgb\r\x1bPab\x03\x1b_x\x1b[A\x9dy\x1b\\1"), expected);
}

// Alt with ], P, _, ^ or X starts a string: once no more of it comes, the keys typed after it are
// keys again; an Esc held at its end is not the Esc key.
TEST(KeyDecoderTest, AControlStringThatStopsComingIsOverAfterTheWait) {
  for (const char* start : {"\x1b]", "\x1bP1;2", "\x9d", "\x1b_Ga\x1b"}) {
    KeyDecoder decoder;
    EXPECT_TRUE(Decode(decoder, start).empty());
    EXPECT_GT(decoder.PendingWaitMs(), 0) << testing::PrintToString(std::string(start));
    EXPECT_EQ(decoder.Flush(), std::nullopt) << testing::PrintToString(std::string(start));
    EXPECT_EQ(decoder.PendingWaitMs(), -1);
    EXPECT_EQ(Decode(decoder, "1"), std::vector<DecodedKey>{Key(0x0231)});
  }
}

// A string never ended holds the keys only up to the longest string.
TEST(KeyDecoderTest, PastTheLongestControlStringBytesAreKeysAgain) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b]" + std::string(KeyDecoder::kLongestControlString - 1, 'x')).empty());
  EXPECT_EQ(Decode(decoder, "x1"), std::vector<DecodedKey>{Key(0x0231)});
}

// A cursor position report asked for and not yet come is an answer; once every one has come, the
// same bytes are Shift-F3 again (ESC [ 1 ; 2 R), in a paste or not.
TEST(KeyDecoderTest, PositionReportsStillToComeAreNoKeys) {
  KeyDecoder decoder;
  decoder.ExpectPositionReports(2);
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(FunctionKeystroke(3))};
  EXPECT_EQ(Decode(decoder, "\x1b[1;2R1\x1b[200~\x1b[1;3R\x1b[201~\x1b[1;2R"), expected);
}

// A paste that carries a late answer types only its text.
TEST(KeyDecoderTest, AControlStringInAPasteTypesNothing) {
  KeyDecoder decoder;
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0332), Key(0x0433)};
  EXPECT_EQ(Decode(decoder, "\x1b[200~1\x1b]11;rgb:0000/0000/0000\x07\x1bP>|XTerm(388)\x1b\\2\x1b[201~3"), expected);
}

// A byte that breaks a sequence's grammar ends it; the byte itself is then read on its own.
TEST(KeyDecoderTest, ABrokenSequenceEndsAtTheByteThatBrokeIt) {
  KeyDecoder decoder;
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(kKeyEnter), Key(kKeyUp)};
  EXPECT_EQ(Decode(decoder, "1\x1b[1\r\x1b[A"), expected);
  // A sequence that goes on past any key's length is dropped without waiting for its end.
  EXPECT_TRUE(Decode(decoder, "\x1b[" + std::string(100, '1')).empty());
  EXPECT_EQ(decoder.PendingWaitMs(), -1);
  // ... and what comes of it in later reads, up to its final byte.
  EXPECT_EQ(Decode(decoder, "1;5A2"), std::vector<DecodedKey>{Key(0x0332)});
}

TEST(KeyDecoderTest, APasteIsTypedAsText) {
  KeyDecoder decoder;
  // Its line ends are Enter; Ctrl-C and sequences inside it are no keys.
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(kKeyEnter), Key(0x0332), Key(0x0433), Key(kKeyUp)};
  EXPECT_EQ(Decode(decoder, "\x1b[200~1\n\x03\x1b[A2\x1b[201~3\x1b[A"), expected);
}

TEST(KeyDecoderTest, ALoneEscapeWaitsBrieflyForTheRestOfASequence) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_GT(decoder.PendingWaitMs(), 0);
  EXPECT_LT(decoder.PendingWaitMs(), 200);
  EXPECT_EQ(decoder.Flush(), Key(kKeyEscape));
  EXPECT_EQ(decoder.PendingWaitMs(), -1);
  // A sequence split across two reads is still one key.
  EXPECT_TRUE(Decode(decoder, "\x1b[").empty());
  EXPECT_EQ(Decode(decoder, "B"), std::vector<DecodedKey>{Key(kKeyDown)});
  // The start of a sequence that never comes whole is dropped; a character cut short too.
  for (const char* start : {"\x1b[1;", "\x1bO", "\xe2\x96", "\x1b[200~\x1b[20"}) {
    EXPECT_TRUE(Decode(decoder, start).empty());
    EXPECT_GE(decoder.PendingWaitMs(), 0) << testing::PrintToString(std::string(start));
    EXPECT_EQ(decoder.Flush(), std::nullopt);
    EXPECT_EQ(decoder.PendingWaitMs(), -1);
    EXPECT_EQ(Decode(decoder, "\x1b[201~1"), std::vector<DecodedKey>{Key(0x0231)});
  }
}

// Every split of a stream into reads gives the keys of the whole stream.
TEST(KeyDecoderTest, KeysDoNotDependOnHowTheBytesAreSplit) {
  const std::string stream =
      "a\x1b[1;2B\xe2\x96\x88\x1b[15~\x1b]11;rgb:0/0/0\x1b\\\x1b[ A\x1bOP\x1b[[B\x9d"
      "4;?\x9c\x1b[200~x\ry\x1b[201~\r";
  KeyDecoder whole;
  const std::vector<DecodedKey> expected = Decode(whole, stream);
  ASSERT_EQ(expected.size(), 10u);
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    for (std::size_t second = cut; second <= stream.size(); ++second) {
      KeyDecoder split;
      std::vector<DecodedKey> keys = Decode(split, stream.substr(0, cut));
      for (const DecodedKey& key : Decode(split, stream.substr(cut, second - cut))) keys.push_back(key);
      for (const DecodedKey& key : Decode(split, stream.substr(second))) keys.push_back(key);
      ASSERT_EQ(keys, expected) << "split at " << cut << " and " << second;
    }
  }
}

TEST(KeyDecoderTest, ATypedLineKeepsItsOrder) {
  KeyDecoder decoder;
  const std::vector<DecodedKey> expected = {Key(0x0231), Key(0x0D3D), Key(kKeyBackspace), Key(0x0635), Key(kKeyEnter)};
  EXPECT_EQ(Decode(decoder,
                   "1=\x7f"
                   "5\r"),
            expected);
}

}  // namespace
}  // namespace platform::host::display::terminal
