#pragma once

// The show as a stream of lines, for a terminal that cannot place its cursor, a screen reader,
// a serial line or a log: no cursor addressing, no colours, only text and line ends.
//   - A page that comes up is written once, as it reads (its art as its words), runs of empty
//     rows as one empty line.
//   - What is typed appears as it is typed: the row where the cursor types is written up to
//     the cursor, then each character as it comes; the line ends when the typing goes
//     elsewhere.
//   - Where the cursor is put after text (a prompt such as the menu's), that text is written
//     as the line's start, and what is typed there follows it.
//   - A row that changes elsewhere (a field filled in at once) is written as a line of its own;
//     rows that become empty or return to their page's own text are not written.
// Host-neutral: frames in, UTF-8 out.

#include <optional>
#include <string>

#include "platform/host/screen_text/screen_reading.h"
#include "platform/machine/frame.h"

namespace platform::host::display::plain_text {

class LineStream {
 public:
  // What `frame` adds to the stream, appended to `out`.
  void Update(const machine::FrameState& frame, std::string& out);
  // The stream ends (the show, or the display handed to a child): an open line is ended; the
  // next screen is written as new.
  void End(std::string& out);
  // Others write to the terminal for a while (the job is suspended): an open line is ended, and
  // typing that goes on there later starts its line anew, from the row's start.
  void Break(std::string& out) { EndLine(out); }

 private:
  void EndLine(std::string& out);
  void WritePage(int page, std::string& out);
  // Opens the line of `row` with its text up to `column`, the cursor's column.
  void OpenLine(const screen_text::ScreenBytes& screen, int row, int column, std::string& out);

  bool has_screen_ = false;
  bool wrote_any_ = false;
  screen_text::ScreenBytes last_screen_{};
  int last_cursor_ = -1;
  std::optional<int> page_;
  screen_text::ScreenLines known_;  // each row as the stream has it
  int line_row_ = -1;               // the row whose line is open, or -1
  int line_column_ = 0;             // the column up to which it was written
};

}  // namespace platform::host::display::plain_text
