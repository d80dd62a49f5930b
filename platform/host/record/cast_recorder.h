#pragma once

// An asciicast (version 2) of the show: a header line, then one event [seconds, "o", data] per
// frame that changes the screen, the data being exactly the bytes the terminal display writes
// for that frame (24-bit colour, the raster bar in half cells) on an 80x25 terminal. It plays
// in asciinema's player and `asciinema play`. Each chapter of the show is a marker event
// [seconds, "m", name], which the player lists and jumps to.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/display/terminal/cell_grid.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "platform/host/file/output_file.h"
#include "platform/host/picture/scanline_colours.h"
#include "platform/host/record/recorder.h"

namespace platform::host::record {

class CastRecorder final : public Recorder {
 public:
  // `timestamp` (Unix seconds) goes into the header when given; without it the file depends
  // on nothing but the frames, so the same run gives the same bytes.
  CastRecorder(std::unique_ptr<file::OutputFile> file, std::optional<std::int64_t> timestamp);

  bool AddFrame(const machine::Frame& frame, machine::Dots time) override;
  void AddMarker(machine::Dots time, std::string_view name) override;
  bool Finish(machine::Dots end) override;
  std::uint64_t bytes_written() const override { return file_->size() + pending_.size(); }

 private:
  void AppendEvent(machine::Dots time, std::string_view code, std::string_view data);
  bool Flush();

  std::unique_ptr<file::OutputFile> file_;
  display::terminal::ScreenWriter writer_{display::terminal::ColourDepth::kTrueColour};
  std::unique_ptr<machine::Frame> shown_ = std::make_unique<machine::Frame>();
  bool has_shown_ = false;
  picture::ScanlineColours colours_{};
  display::terminal::CellGrid grid_{};
  std::string update_;
  std::string pending_;
};

// `bytes` as the inside of a JSON string (UTF-8 passes through; quotes, backslashes and
// control characters are escaped).
void AppendJsonString(std::string_view bytes, std::string& out);

}  // namespace platform::host::record
