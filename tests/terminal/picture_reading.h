#pragma once

// Readers of what the picture protocols write, for the tests: kitty graphics commands, sixel
// images (every pixel drawn at most once, in a register's percentages) and PNGs (libpng). A
// malformed sequence fails the test.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host/picture/image.h"

namespace platform::host::display::terminal::graphics {

struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// Splits `bytes` into its graphics commands; fails the test on anything else between them.
inline std::vector<Command> ParseCommands(const std::string& bytes) {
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

struct Decoded {
  int width = 0, height = 0;
  std::map<int, std::array<int, 3>> registers;  // percentages
  std::vector<int> pixels;                      // register, -1 where nothing was drawn
  int registers_defined = 0;
};

inline Decoded DecodeSixel(const std::string& bytes) {
  Decoded image;
  std::size_t at = bytes.find('q');
  EXPECT_EQ(bytes.compare(0, 2, "\x1bP"), 0);
  EXPECT_EQ(bytes.compare(bytes.size() - 2, 2, "\x1b\\"), 0);
  const std::size_t end = bytes.size() - 2;
  ++at;
  auto number = [&] {
    int value = 0;
    while (at < end && std::isdigit(static_cast<unsigned char>(bytes[at]))) value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  int x = 0, band = 0, colour = 0;
  auto plot = [&](int bits, int count) {
    for (int i = 0; i < count; ++i, ++x) {
      for (int row = 0; row < 6; ++row) {
        if ((bits >> row & 1) == 0) continue;
        const int y = band * 6 + row;
        if (x >= image.width || y >= image.height) {
          ADD_FAILURE() << "pixel outside the image at " << x << "," << y;
          continue;
        }
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(y * image.width + x)], -1)
            << "drawn twice at " << x << "," << y;
        image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
      }
    }
  };
  while (at < end) {
    const char c = bytes[at++];
    if (c == '"') {
      number();
      ++at;
      number();
      ++at;
      image.width = number();
      ++at;
      image.height = number();
      image.pixels.assign(static_cast<std::size_t>(image.width * image.height), -1);
    } else if (c == '#') {
      colour = number();
      if (at < end && bytes[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2) << "RGB colours";
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++at;
          channel = number();
        }
        image.registers[colour] = rgb;
        ++image.registers_defined;
      }
    } else if (c == '!') {
      const int count = number();
      const char pattern = bytes[at++];
      plot(pattern - '?', count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      plot(c - '?', 1);
    } else {
      ADD_FAILURE() << "unexpected byte " << int{c};
    }
  }
  return image;
}

// The PNG `bytes` as RGB; an empty image where libpng cannot read it (the test fails).
inline picture::Image ReadPng(const std::vector<unsigned char>& bytes) {
  picture::Image image;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&read, bytes.data(), bytes.size())) {
    ADD_FAILURE() << read.message;
    return image;
  }
  read.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(read));
  if (!png_image_finish_read(&read, nullptr, image.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << read.message;
    image.rgb.clear();
    return image;
  }
  image.width = static_cast<int>(read.width);
  image.height = static_cast<int>(read.height);
  return image;
}

}  // namespace platform::host::display::terminal::graphics
