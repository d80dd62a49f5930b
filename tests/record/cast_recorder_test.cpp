// The asciicast: played back through a real terminal emulator (libvterm) it shows, at each
// frame's time, exactly the cells the terminal display shows for that frame.

#include <vterm.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/host/display/terminal/cell_grid.h"
#include "platform/host/picture/scanline_colours.h"
#include "platform/host/record/cast_recorder.h"
#include "platform/host/record/recording_format.h"
#include "tests/harness/frames.h"
#include "tests/record/demo_run.h"
#include "tests/terminal/test_frames.h"

namespace {

using platform::host::file::OutputFile;
using platform::host::record::CastRecorder;
using platform::host::record::OpenRecorder;
using platform::host::record::TicksAt;
using record_test::DemoRun;
using record_test::ScratchDirectory;

struct CastEvent {
  std::uint64_t microseconds;
  std::string data;
};

struct Cast {
  std::string header;
  std::vector<CastEvent> events;
};

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A JSON string starting at the quote at `at`; moves `at` past its closing quote.
std::string ParseJsonString(const std::string& text, std::size_t& at) {
  EXPECT_EQ(text[at], '"');
  std::string out;
  for (++at; text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const char escape = text[++at];
    switch (escape) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        char32_t c = static_cast<char32_t>(std::stoul(text.substr(at + 1, 4), nullptr, 16));
        at += 4;
        if (c >= 0xD800 && c < 0xDC00 && text.compare(at + 1, 2, "\\u") == 0) {
          const auto low = static_cast<char32_t>(std::stoul(text.substr(at + 3, 4), nullptr, 16));
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          at += 6;
        }
        AppendUtf8(c, out);
        break;
      }
      default: out += escape; break;  // " \ /
    }
  }
  ++at;
  return out;
}

// The cast's lines: the header, then events [seconds, "o", data] with the seconds exactly in
// microseconds.
Cast ParseCast(const std::string& bytes) {
  Cast cast;
  std::istringstream lines(bytes);
  std::getline(lines, cast.header);
  std::string line;
  while (std::getline(lines, line)) {
    CastEvent event;
    const std::size_t point = line.find('.');
    const std::size_t comma = line.find(',');
    EXPECT_EQ(line[0], '[');
    EXPECT_EQ(comma - point, 7u) << line.substr(0, 20);  // six decimals
    event.microseconds =
        std::stoull(line.substr(1, point - 1)) * 1'000'000 + std::stoull(line.substr(point + 1, comma - point - 1));
    EXPECT_EQ(line.compare(comma, 7, ", \"o\", "), 0) << line.substr(0, 20);
    std::size_t at = comma + 7;
    event.data = ParseJsonString(line, at);
    EXPECT_EQ(line.substr(at), "]");
    cast.events.push_back(std::move(event));
  }
  return cast;
}

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

TEST(CastRecording, ReplayedInATerminalShowsEveryFramesCellsAtItsTime) {
  ScratchDirectory directory;
  const std::string path = directory / "show.cast";
  std::string error;
  auto recorder = OpenRecorder(path, {}, error);
  ASSERT_TRUE(recorder) << error;
  const DemoRun run = record_test::RunDemo({recorder.get()}, 200'000);
  ASSERT_TRUE(run.finished) << recorder->error();
  recorder.reset();

  const Cast cast = ParseCast(record_test::ReadFile(path));
  EXPECT_EQ(cast.header, R"({"version": 2, "width": 80, "height": 25})");
  ASSERT_FALSE(cast.events.empty());
  EXPECT_EQ(cast.events.back().microseconds, TicksAt(run.end, 1'000'000)) << "the cast lasts as long as the run";

  std::unique_ptr<VTerm, VTermDeleter> vt(vterm_new(25, 80));
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);

  // Every seventh frame: the login typing, the bar, the fades, the menu entry, the tour pages.
  std::size_t next_event = 0, compared = 0, bar_frames = 0;
  platform::host::picture::ScanlineColours colours{};
  platform::host::display::terminal::CellGrid grid{};
  const auto& frames = run.frames();
  for (std::size_t i = 0; i < frames.size(); i += 7) {
    const std::uint64_t at = TicksAt(frames[i].start_time, 1'000'000);
    for (; next_event < cast.events.size() && cast.events[next_event].microseconds <= at; ++next_event) {
      vterm_input_write(vt.get(), cast.events[next_event].data.data(), cast.events[next_event].data.size());
    }
    const auto frame = record_test::ToFrame(frames[i]);
    platform::host::picture::ResolveScanlineColours(*frame, colours);
    platform::host::display::terminal::ResolveCells(*frame, colours,
                                                    platform::host::display::terminal::ColourDepth::kTrueColour, grid);
    for (int cell = 0; cell < 2000; ++cell) {
      const auto& want = grid[static_cast<std::size_t>(cell)];
      VTermScreenCell got;
      vterm_screen_get_cell(screen, VTermPos{cell / 80, cell % 80}, &got);
      vterm_screen_convert_color_to_rgb(screen, &got.fg);
      vterm_screen_convert_color_to_rgb(screen, &got.bg);
      const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
      auto rgb = [](const VTermColor& c) { return c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue; };
      ASSERT_EQ(glyph, want.glyph()) << "frame " << i << " cell " << cell;
      if (want.uses_foreground()) {
        ASSERT_EQ(rgb(got.fg), want.foreground()) << "frame " << i << " cell " << cell;
      }
      if (want.uses_background()) {
        ASSERT_EQ(rgb(got.bg), want.background()) << "frame " << i << " cell " << cell;
      }
    }
    const auto cursor = platform::host::display::terminal::CursorOf(*frame);
    VTermState* state = vterm_obtain_state(vt.get());
    VTermPos position;
    vterm_state_get_cursorpos(state, &position);
    if (cursor.visible) {
      ASSERT_EQ(position.row * 80 + position.col, cursor.row * 80 + cursor.column) << "frame " << i;
    }
    ++compared;
    bar_frames += harness::IsBarFrame(frames[i]);
  }
  EXPECT_GT(compared, 900u);
  EXPECT_GT(bar_frames, 30u);
}

// Played in a terminal taller than the show (asciinema play in a shell), the cast ends as the
// terminal display does: the prompt that comes next goes below the screen, in the terminal's
// own colours and cursor.
TEST(CastRecording, EndsWithTheCursorBelowTheScreenInTheTerminalsOwnShapeAndColours) {
  ScratchDirectory directory;
  auto file = std::make_unique<OutputFile>();
  std::string error;
  ASSERT_TRUE(file->Open(directory / "end.cast", error)) << error;
  CastRecorder recorder(std::move(file), std::nullopt);
  auto frame = platform::host::display::terminal::MakeFrame('x', 0x1E);
  frame->cursor_enabled = true;
  frame->cursor_cell = 5 * 80 + 10;
  ASSERT_TRUE(recorder.AddFrame(*frame, 0));
  ASSERT_TRUE(recorder.Finish(platform::machine::Milliseconds(1000))) << recorder.error();

  struct Props {
    bool visible = false;
    int shape = 0;
  } props;
  std::unique_ptr<VTerm, VTermDeleter> vt(vterm_new(30, 80));
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* p = static_cast<Props*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) p->visible = value->boolean != 0;
      if (prop == VTERM_PROP_CURSORSHAPE) p->shape = value->number;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen, &callbacks, &props);
  vterm_screen_reset(screen, 1);
  const Cast cast = ParseCast(record_test::ReadFile(directory / "end.cast"));
  ASSERT_EQ(cast.events.size(), 2u);
  VTermState* state = vterm_obtain_state(vt.get());
  VTermPos position;
  const auto play = [&](const CastEvent& event) { vterm_input_write(vt.get(), event.data.data(), event.data.size()); };
  play(cast.events[0]);
  vterm_state_get_cursorpos(state, &position);
  ASSERT_EQ(position.row * 80 + position.col, 5 * 80 + 10) << "the show's cursor";
  ASSERT_EQ(props.shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  play(cast.events[1]);
  vterm_state_get_cursorpos(state, &position);
  EXPECT_EQ(position.row, 25);
  EXPECT_EQ(position.col, 0);
  EXPECT_TRUE(props.visible);
  EXPECT_EQ(props.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  VTermValue colour;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &colour);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&colour.color));
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &colour);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&colour.color));
}

TEST(CastRecording, CarriesATimestampOnlyWhenGivenOne) {
  ScratchDirectory directory;
  for (const auto& [timestamp, header] :
       {std::pair<std::optional<std::int64_t>, std::string>{std::nullopt,
                                                            R"({"version": 2, "width": 80, "height": 25})"},
        {1700000000, R"({"version": 2, "width": 80, "height": 25, "timestamp": 1700000000})"}}) {
    auto file = std::make_unique<OutputFile>();
    std::string error;
    ASSERT_TRUE(file->Open(directory / "t.cast", error)) << error;
    CastRecorder recorder(std::move(file), timestamp);
    ASSERT_TRUE(recorder.Finish(0)) << recorder.error();
    const std::string bytes = record_test::ReadFile(directory / "t.cast");
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')), header);
  }
}

TEST(CastRecording, WritesAChapterAsAMarkerEventAtItsTime) {
  ScratchDirectory directory;
  auto file = std::make_unique<OutputFile>();
  std::string error;
  ASSERT_TRUE(file->Open(directory / "t.cast", error)) << error;
  CastRecorder recorder(std::move(file), std::nullopt);
  recorder.AddMarker(platform::machine::Milliseconds(40'125), "Tour \"1\"");
  ASSERT_TRUE(recorder.Finish(platform::machine::Milliseconds(41'000))) << recorder.error();
  const std::string bytes = record_test::ReadFile(directory / "t.cast");
  EXPECT_NE(bytes.find("\n[40.125000, \"m\", \"Tour \\\"1\\\"\"]\n"), std::string::npos) << bytes;
}

TEST(CastRecording, EscapesWhatJsonStringsCannotHoldAndPassesUtf8Through) {
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"\x1b[0m", "\\u001b[0m"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {std::string("\0\x1f\x7f", 3), "\\u0000\\u001f\\u007f"},
      {"\u2592\u2580 \u00a0", "\u2592\u2580 \u00a0"},
  };
  for (const auto& c : cases) {
    std::string out;
    platform::host::record::AppendJsonString(c.bytes, out);
    EXPECT_EQ(out, c.json);
    std::string quoted = '"' + out + '"';
    std::size_t at = 0;
    EXPECT_EQ(ParseJsonString(quoted, at), c.bytes);
  }
}

}  // namespace
