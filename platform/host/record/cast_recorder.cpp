#include "platform/host/record/cast_recorder.h"

#include <charconv>

namespace platform::host::record {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;

void AppendNumber(std::uint64_t value, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void AppendJsonString(std::string_view bytes, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

CastRecorder::CastRecorder(std::unique_ptr<file::OutputFile> file, std::optional<std::int64_t> timestamp)
    : file_(std::move(file)) {
  pending_ = "{\"version\": 2, \"width\": 80, \"height\": 25";
  if (timestamp) {
    pending_ += ", \"timestamp\": ";
    pending_ += std::to_string(*timestamp);
  }
  pending_ += "}\n";
}

void CastRecorder::AppendEvent(machine::Dots time, std::string_view code, std::string_view data) {
  const std::uint64_t microseconds = TicksAt(time, kMicrosecondsPerSecond);
  pending_ += '[';
  AppendNumber(microseconds / kMicrosecondsPerSecond, pending_);
  pending_ += '.';
  const std::string fraction = std::to_string(microseconds % kMicrosecondsPerSecond + kMicrosecondsPerSecond);
  pending_.append(fraction, 1);  // six digits
  pending_ += ", \"";
  pending_ += code;
  pending_ += "\", \"";
  AppendJsonString(data, pending_);
  pending_ += "\"]\n";
}

bool CastRecorder::Flush() {
  std::string error;
  if (!file_->Write(pending_.data(), pending_.size(), error)) return Fail(error);
  pending_.clear();
  return true;
}

bool CastRecorder::AddFrame(const machine::Frame& frame, machine::Dots time) {
  if (has_shown_ && display::terminal::ShowsSameScreen(frame, *shown_)) return true;
  machine::CopyFrame(frame, *shown_);
  has_shown_ = true;
  picture::ResolveScanlineColours(frame, colours_);
  display::terminal::ResolveCells(frame, colours_, display::terminal::ColourDepth::kTrueColour, grid_);
  update_.clear();
  writer_.Render(grid_, display::terminal::CursorOf(frame), update_);
  if (update_.empty()) return true;
  AppendEvent(time, "o", update_);
  return pending_.size() < kFlushBytes || Flush();
}

void CastRecorder::AddMarker(machine::Dots time, std::string_view name) { AppendEvent(time, "m", name); }

bool CastRecorder::Finish(machine::Dots end) {
  // The last event marks the end, so that the cast lasts as long as the recording. The player's
  // terminal keeps the screen and goes on below it, as after the terminal display: not in the
  // show's last colour, nor with its cursor.
  update_.clear();
  writer_.AppendEnd(update_);
  AppendEvent(end, "o", update_);
  std::string error;
  if (!Flush()) return false;
  if (!file_->Commit(error)) return Fail(error);
  return true;
}

}  // namespace platform::host::record
