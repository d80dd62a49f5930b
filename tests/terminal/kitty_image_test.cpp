// The picture as kitty graphics, parsed back from the bytes written.

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/terminal/graphics/kitty_image.h"
#include "tests/terminal/base64_text.h"

namespace platform::host::terminal::graphics {
namespace {

struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// Splits `bytes` into its graphics commands; fails the test on anything else between them.
std::vector<Command> ParseCommands(const std::string& bytes) {
  std::vector<Command> commands;
  std::size_t at = 0;
  while (at < bytes.size()) {
    EXPECT_EQ(bytes.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    const std::size_t end = bytes.find("\x1b\\", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated command";
      break;
    }
    const std::string body = bytes.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    Command command;
    const std::string control = body.substr(0, semicolon);
    for (std::size_t key = 0; key < control.size();) {
      std::size_t comma = control.find(',', key);
      if (comma == std::string::npos) comma = control.size();
      const std::string pair = control.substr(key, comma - key);
      const std::size_t equals = pair.find('=');
      command.keys[pair.substr(0, equals)] = pair.substr(equals + 1);
      key = comma + 1;
    }
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    commands.push_back(command);
    at = end + 2;
  }
  return commands;
}

TEST(KittyImage, Base64MatchesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()), encoded) << encoded;
  }
}

TEST(KittyImage, ChunksCarryTheWholePictureQuietlyUnderOneId) {
  // Noise does not compress, so the data spans many chunks.
  pixels::Image image;
  image.width = 97;
  image.height = 61;
  image.rgb.resize(97 * 61 * 3);
  std::uint32_t state = 12345;
  for (auto& byte : image.rgb) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  std::string out;
  AppendKittyImage(image, 80, 25, out);
  const std::vector<Command> commands = ParseCommands(out);
  ASSERT_GT(commands.size(), 3u);
  const Command& first = commands.front();
  EXPECT_EQ(first.keys.at("a"), "T");
  EXPECT_EQ(first.keys.at("f"), "24");
  EXPECT_EQ(first.keys.at("o"), "z");
  EXPECT_EQ(first.keys.at("q"), "2");  // no answers to arrive as keys
  EXPECT_EQ(first.keys.at("C"), "1");
  EXPECT_EQ(first.keys.at("i"), std::to_string(kKittyImageId));
  EXPECT_EQ(first.keys.at("s"), "97");
  EXPECT_EQ(first.keys.at("v"), "61");
  EXPECT_EQ(first.keys.at("c"), "80");
  EXPECT_EQ(first.keys.at("r"), "25");
  std::string data;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool last = i + 1 == commands.size();
    EXPECT_EQ(commands[i].keys.at("m"), last ? "0" : "1") << i;
    if (i > 0) {
      EXPECT_EQ(commands[i].keys.size(), 1u) << "later chunks carry only m";
    }
    EXPECT_LE(commands[i].payload.size(), kKittyChunkBytes);
    if (!last) {
      EXPECT_EQ(commands[i].payload.size() % 4, 0u) << i;
    }
    data += commands[i].payload;
  }
  const std::vector<unsigned char> compressed = FromBase64(data);
  std::vector<unsigned char> pixels(image.rgb.size() + 1);
  uLongf size = static_cast<uLongf>(pixels.size());
  ASSERT_EQ(uncompress(pixels.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
  pixels.resize(size);
  EXPECT_EQ(pixels, image.rgb);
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
}  // namespace platform::host::terminal::graphics
