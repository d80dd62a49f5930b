// The picture as kitty graphics, parsed back from the bytes written.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/kitty_image.h"
#include "tests/terminal/base64_text.h"
#include "tests/terminal/picture_reading.h"

namespace platform::host::display::terminal::graphics {
namespace {

TEST(KittyImage, Base64MatchesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()), encoded) << encoded;
  }
}

// Bytes that stand for a PNG: the commands carry them as they are.
std::vector<std::uint8_t> Noise(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

// The payloads of `commands` joined and decoded; checks the chunking on the way: the later
// chunks carry whether more follow and the keys `later_keys`.
std::vector<unsigned char> Payload(const std::vector<Command>& commands,
                                   const std::map<std::string, std::string>& later_keys = {}) {
  std::string data;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool last = i + 1 == commands.size();
    EXPECT_EQ(commands[i].keys.at("m"), last ? "0" : "1") << i;
    if (i > 0) {
      std::map<std::string, std::string> keys = commands[i].keys;
      keys.erase("m");
      EXPECT_EQ(keys, later_keys) << i;
    }
    EXPECT_LE(commands[i].payload.size(), kKittyChunkBytes);
    if (!last) {
      EXPECT_EQ(commands[i].payload.size() % 4, 0u) << i;
    }
    data += commands[i].payload;
  }
  return FromBase64(data);
}

TEST(KittyImage, TheWholePictureGoesInChunksQuietlyUnderOneId) {
  const std::vector<std::uint8_t> png = Noise(3 * kKittyChunkBytes + 17);
  std::string out;
  AppendKittyImage(png, 80, 25, out);
  const std::vector<Command> commands = ParseCommands(out);
  ASSERT_GT(commands.size(), 3u);
  const Command& first = commands.front();
  EXPECT_EQ(first.keys.at("a"), "T");
  EXPECT_EQ(first.keys.at("f"), "100");
  EXPECT_EQ(first.keys.at("q"), "2");  // no answers to arrive as keys
  EXPECT_EQ(first.keys.at("C"), "1");
  EXPECT_EQ(first.keys.at("i"), std::to_string(kKittyImageId));
  EXPECT_EQ(first.keys.at("p"), "1");
  EXPECT_EQ(first.keys.at("c"), "80");
  EXPECT_EQ(first.keys.at("r"), "25");
  EXPECT_EQ(Payload(commands), png);
}

TEST(KittyImage, ChangedRowsReplaceTheirRectangleInTheFrameShown) {
  for (const std::size_t size : {std::size_t{40}, 2 * kKittyChunkBytes}) {
    const std::vector<std::uint8_t> png = Noise(size);
    std::string out;
    AppendKittyRows(png, 123, out);
    const std::vector<Command> commands = ParseCommands(out);
    ASSERT_FALSE(commands.empty());
    const Command& first = commands.front();
    EXPECT_EQ(first.keys.at("a"), "f");
    EXPECT_EQ(first.keys.at("r"), "1");  // the image's one frame, edited in place
    EXPECT_EQ(first.keys.at("X"), "1");  // replaced, not blended
    EXPECT_EQ(first.keys.at("x"), "0");
    EXPECT_EQ(first.keys.at("y"), "123");
    EXPECT_EQ(first.keys.at("f"), "100");
    EXPECT_EQ(first.keys.at("q"), "2");
    EXPECT_EQ(first.keys.at("i"), std::to_string(kKittyImageId));
    // Later chunks of a frame's data say again which frame of which image they edit.
    EXPECT_EQ(Payload(commands, {{"a", "f"}, {"r", "1"}, {"q", "2"}, {"i", std::to_string(kKittyImageId)}}), png)
        << size;
  }
}

TEST(KittyImage, DeletionFreesTheImageQuietly) {
  std::string out;
  AppendKittyDelete(out);
  const std::vector<Command> commands = ParseCommands(out);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.at("a"), "d");
  EXPECT_EQ(commands[0].keys.at("d"), "I");  // the data too, not only the placement
  EXPECT_EQ(commands[0].keys.at("i"), std::to_string(kKittyImageId));
  EXPECT_EQ(commands[0].keys.at("q"), "2");
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
