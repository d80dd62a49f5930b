#include "platform/host/viewer/document_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::host::viewer {
namespace {

using Lines = std::vector<std::string>;

TEST(DocumentLinesTest, DosTextAsScreenLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"lone\rcr\nlf", {"lone", "cr", "lf"}},
      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"a\tb\t\tc", {"a       b               c"}},  // tabs to the next multiple of 8
      {"\xC9\xCD\xBB\x01", {"\xC9\xCD\xBB\x01"}},    // code page 437 bytes, controls too, as they are
      {std::string("nul\0here", 8), {std::string("nul\0here", 8)}},
      {"end\x1A"
       "after\r\n",
       {"end"}},                                                             // Ctrl-Z ends the text
      {std::string(100, 'x') + "\r\nnext", {std::string(80, 'x'), "next"}},  // cut at the screen's width
      {std::string(78, 'x') + "\t\tz", {std::string(78, 'x') + "  "}},       // a tab up to the edge
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentLines(c.bytes), c.lines) << c.bytes;
}

TEST(DocumentLinesTest, TheCountOfLinesIsBounded) {
  const std::string many(2 * kMaxLines, '\n');
  EXPECT_EQ(DocumentLines(many).size(), kMaxLines);
}

}  // namespace
}  // namespace platform::host::viewer
