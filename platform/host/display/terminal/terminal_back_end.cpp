#include "platform/host/display/terminal/terminal_back_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host/child/child_process.h"
#include "platform/host/display/terminal/cell_grid.h"
#include "platform/host/display/terminal/cell_screen.h"
#include "platform/host/display/terminal/colour_depth.h"
#include "platform/host/display/terminal/graphics/kitty_image.h"
#include "platform/host/display/terminal/graphics/picture_sender.h"
#include "platform/host/display/terminal/held_output.h"
#include "platform/host/display/terminal/key_decoder.h"
#include "platform/host/display/terminal/narrow_glyphs.h"
#include "platform/host/display/terminal/picture_choice.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "platform/host/display/terminal/terminal_bell.h"
#include "platform/host/display/terminal/terminal_entry.h"
#include "platform/host/display/terminal/terminal_modes.h"
#include "platform/host/display/terminal/terminal_probe.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/scanline_colours.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/host/text/break_keys.h"
#include "platform/machine/exit_codes.h"

namespace platform::host::display::terminal {

namespace {

// Frames faster than the display's 70 a second (a speed above 1) are drawn at most this often;
// a little under a frame, so that frames in step with the display are never held back.
constexpr std::chrono::milliseconds kMinPresentInterval{12};
// How long the terminal's answers to the probe are waited for at most; a terminal that gives
// none is taken to support none of what was asked.
constexpr std::chrono::milliseconds kProbeDeadline{200};
// While the terminal does not take a frame: how often to look whether the program was halted,
// and how long a halted program's frame may wait for the terminal to take more of it before
// it is given up.
constexpr int kStalledPollMs = 20;
constexpr auto kHaltedWriteWait = std::chrono::milliseconds(250);
// How long a terminal asked to grow to 80x25 is given to do so (a resize comes as SIGWINCH)
// before the show says it does not fit.
constexpr int kResizeWaitMs = 400;

enum class Holder { kPresentation, kChild };

class TerminalBackEnd final : public BackEnd, private machine::FrameWaker {
 public:
  TerminalBackEnd(bool bell, run::GraphicsMode graphics, CallerSettings caller)
      : bell_(bell), graphics_mode_(graphics), caller_(caller) {}
  bool Open() override;
  void Run(machine::HostPort& port) override;
  int OpenFailureExitCode() const override { return open_failure_exit_code_; }
  void Close() override;
  void HandDisplayToChild() override { ChangeHolder(Holder::kChild); }
  void TakeDisplayBack() override { ChangeHolder(Holder::kPresentation); }
  void ShowChildFailure(const char* path, int error) override;

 private:
  // Program thread: asks the main loop to hand the terminal over and waits until it has.
  void ChangeHolder(Holder holder);
  // Program thread: a frame to draw. Drawn right here where the loop is asleep and may draw it
  // at once (sparing the loop's wake-up); otherwise one byte in the wake pipe until the loop
  // takes frames again.
  void WakeForFrame() override;
  // Program thread: draws the newest frame unless the loop is busy or has more to do than draw
  // it. False where the loop is to be woken (it draws, or writes what the terminal did not take).
  bool PresentOnProgramThread();
  // Main thread, the loop's parts.
  // At the start: a terminal smaller than the screen is asked to grow to it, and given a moment.
  void AskToFit();
  void ServeHolderChange();
  void UpdateSize();
  void Present(const machine::Frame& frame);
  // The screen as the VGA picture, where the terminal shows images.
  void PresentPicture(const machine::Frame& frame);
  // The picture deleted and, with `as_cells`, the last screen drawn as text cells in its place,
  // for the scrollback and for whoever has the terminal next.
  void LeavePicture(bool as_cells);
  // Before the terminal goes to others or the show ends: out of palette mode.
  void LeavePalette();
  struct Wakes {
    bool resized = false, suspend = false, continued = false;
  };
  Wakes DrainWakePipe();
  void Suspend();
  void Resume();
  // True when bytes came.
  bool ReadKeys();
  void DecodeKeys(const char* bytes, std::size_t count);
  void Deliver(const DecodedKey& key);
  // On the program thread, what the terminal does not take at once is left to the loop.
  void Write(const std::string& bytes);
  void LoseOutput();
  void GiveUpOutput();  // the program is halted and the terminal does not read
  void SetPausedForSize(bool paused);
  void ApplyPause();
  int RowBelow() const { return fits_ ? screen_->writer().RowBelowScreen() : message_rows_; }

  bool opened_ = false;
  int open_failure_exit_code_ = machine::kOutputFailedExitCode;
  int wake_pipe_[2] = {-1, -1};
  std::atomic<bool> frame_wake_pending_{false};
  ColourDepth depth_ = ColourDepth::kTrueColour;
  TerminalAbilities abilities_;
  std::string typed_during_probe_;
  std::optional<KeyDecoder> decoder_;
  text::BreakKeys break_keys_;
  std::optional<CellScreen> screen_;
  TerminalBell bell_;
  run::GraphicsMode graphics_mode_;
  CallerSettings caller_;
  graphics::PictureProtocol protocol_ = graphics::PictureProtocol::kCells;
  PictureEnvironment picture_environment_;
  std::optional<graphics::PictureSender> picture_;
  bool picture_shown_ = false;  // the terminal holds our image
  int screen_column_ = 0;       // where the 80x25 screen sits (0-based)
  int screen_row_ = 0;
  int terminal_rows_ = machine::kTextRows;
  machine::HostPort* port_ = nullptr;

  std::unique_ptr<machine::Frame> shown_frame_ = std::make_unique<machine::Frame>();
  bool has_shown_ = false;
  std::string output_;

  bool fits_ = true;
  int message_rows_ = 0;
  bool paused_for_size_ = false;
  bool suspended_ = false;
  int suspend_character_ = -1;
  bool needs_redraw_ = true;
  bool output_lost_ = false;
  bool input_lost_ = false;
  std::optional<std::chrono::steady_clock::time_point> key_pending_since_;
  std::chrono::steady_clock::time_point next_present_{};

  // Held by the loop except while it sleeps, and by the program thread while it draws a frame:
  // everything above is the holder's.
  std::mutex mutex_;
  std::condition_variable changed_;
  Holder holder_ = Holder::kPresentation;  // main thread writes
  Holder wanted_holder_ = Holder::kPresentation;
  bool output_waits_ = false;  // the terminal's descriptor blocks: the program thread never draws
  bool on_program_thread_ = false;
  HeldOutput unwritten_;  // what the program thread's writes left, for the loop
};

bool TerminalBackEnd::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("nocarrier: the terminal display needs standard input and output on a terminal\n", stderr);
    open_failure_exit_code_ = machine::kUsageExitCode;
    return false;
  }
  // A terminal that cannot place its cursor cannot show a screen: say so rather than scribble.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fputs(
        "nocarrier: TERM is not set, so the terminal's kind is unknown; set it (for\n"
        "example TERM=xterm-256color), or play with --window\n",
        stderr);
    open_failure_exit_code_ = machine::kUsageExitCode;
    return false;
  }
  const TerminalEntry entry = ReadTerminalEntry(term);
  if (std::strcmp(term, "dumb") == 0 || (entry.known && !entry.cursor_addressing)) {
    std::fprintf(stderr,
                 "nocarrier: this terminal (TERM=%.20s) cannot move its cursor, which the show\n"
                 "needs; play it as lines of text with --text, in another terminal, or with\n"
                 "--window\n",
                 term);
    open_failure_exit_code_ = machine::kUsageExitCode;
    return false;
  }
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("nocarrier: pipe");
    return false;
  }
  if (!SaveTerminal(wake_pipe_[1])) {
    std::fputs("nocarrier: cannot read the terminal's settings\n", stderr);
    close(wake_pipe_[0]);
    close(wake_pipe_[1]);
    return false;
  }
  output_waits_ = (fcntl(TerminalOutput(), F_GETFL) & O_NONBLOCK) == 0;
  depth_ = DetectColourDepth();
  decoder_.emplace();
  // A control character: the low byte of no other keystroke. A caller has no job to suspend.
  if (const int key = SuspendCharacter(); key > 0 && key < 0x20 && !caller_.caller) suspend_character_ = key;
  EnterRawMode();
  GlyphSet glyphs = DetectGlyphSet();
  abilities_ =
      ProbeTerminal(STDIN_FILENO, TerminalOutput(), kProbeDeadline, typed_during_probe_, glyphs == GlyphSet::kUtf8);
  // A locale of another codeset (LANG=C in a container, over a bare ssh) in a terminal that
  // decodes UTF-8 all the same: the glyphs as they are.
  if (abilities_.decodes_utf8) glyphs = GlyphSet::kUtf8;
  // Over a slow link the answers come after the deadline: they are then no keys.
  decoder_->ExpectPositionReports(abilities_.unanswered_position_reports);
  picture_environment_ = ReadPictureEnvironment(STDOUT_FILENO, abilities_);
  protocol_ = ChoosePictureProtocol(graphics_mode_, abilities_, picture_environment_);
  if (protocol_ != graphics::PictureProtocol::kCells) {
    try {
      picture::SharedVgaFont();
    } catch (const picture::FontUnavailable&) {
      protocol_ = graphics::PictureProtocol::kCells;  // no glyphs to draw the picture with
    }
  }
  if (protocol_ != graphics::PictureProtocol::kCells) picture_.emplace(protocol_);
  screen_.emplace(depth_, abilities_.synchronized_output);
  screen_->writer().SetGlyphSet(glyphs);
  // Where the terminal takes palette changes, a fade is 16 palette entries a frame.
  // (The picture has its own colours: the cells it leaves at the end are drawn in plain ones.)
  // xterm answers for its palette but recolours only what it draws after a change: the fades and
  // the raster bar would not show there.
  if (abilities_.palette_changes && !abilities_.xterm && depth_ != ColourDepth::kMonochrome &&
      protocol_ == graphics::PictureProtocol::kCells) {
    screen_->writer().SetPaletteMode(true);
    screen_->resolver().SetPaletteMode(true);
  }
  // The terminal's own margins and padding around the cells show its default background: black,
  // as the VGA's border is, while playing, where the terminal said which it had (so that it can
  // be given back).
  if (abilities_.background_reported && depth_ != ColourDepth::kMonochrome) {
    char found[32];
    std::snprintf(found, sizeof found, "rgb:%04x/%04x/%04x", abilities_.background.red, abilities_.background.green,
                  abilities_.background.blue);
    SetDefaultBackground("rgb:0000/0000/0000", found);
  }
  // Where the terminal did not show it, terminfo's word that it repeats any character is not taken.
  if (abilities_.repeat_utf8 || (!abilities_.answered && TerminfoHasRepeat())) {
    screen_->writer().SetRepeat(ScreenWriter::Repeat::kAny);
  } else if (abilities_.repeat_ascii) {
    screen_->writer().SetRepeat(ScreenWriter::Repeat::kAscii);
  }
  AskToFit();
  opened_ = true;
  return true;
}

void TerminalBackEnd::AskToFit() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0 ||
      (size.ws_col >= machine::kTextColumns && size.ws_row >= machine::kTextRows)) {
    return;
  }
  // Most terminals open at 80x24. Those that can (xterm and others) resize when asked; the others
  // get the reason once this wait is over (UpdateSize).
  const std::string request = "\x1b[8;" + std::to_string(std::max<int>(size.ws_row, machine::kTextRows)) + ";" +
                              std::to_string(std::max<int>(size.ws_col, machine::kTextColumns)) + "t";
  if (write(TerminalOutput(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kResizeWaitMs);
  std::string other_wakes;  // given back to the pipe for the loop
  for (bool resized = false; !resized;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd wake{wake_pipe_[0], POLLIN, 0};
    const int ready = poll(&wake, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[16];
    const ssize_t count = read(wake_pipe_[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] == kWakeResized) {
        resized = true;
      } else {
        other_wakes += bytes[i];
      }
    }
  }
  if (!other_wakes.empty()) (void)!write(wake_pipe_[1], other_wakes.data(), other_wakes.size());
}

void TerminalBackEnd::LeavePicture(bool as_cells) {
  if (!picture_shown_) return;
  picture_shown_ = false;
  output_.clear();
  // Sixels and inline images are only pixels on the screen: the cells drawn over them take
  // their place.
  if (protocol_ == graphics::PictureProtocol::kKitty) graphics::AppendKittyDelete(output_);
  if (as_cells && has_shown_) {
    screen_->writer().Invalidate();
    screen_->Draw(*shown_frame_, output_);
  }
  Write(output_);
  needs_redraw_ = true;
}

void TerminalBackEnd::LeavePalette() {
  LeavePicture(fits_);
  output_.clear();
  screen_->writer().AppendLeavingPalette(fits_, output_);
  if (!output_.empty()) Write(output_);
  SetPaletteChanged(false);
}

void TerminalBackEnd::Close() {
  if (!opened_) return;
  if (holder_ == Holder::kPresentation && !output_lost_) {
    LeavePalette();
    LeaveRawMode(RowBelow(), true);
  }
  SetPausedForSize(false);
  ReleaseTerminal();
  close(wake_pipe_[0]);
  close(wake_pipe_[1]);
  opened_ = false;
}

void TerminalBackEnd::ChangeHolder(Holder holder) {
  std::unique_lock lock(mutex_);
  wanted_holder_ = holder;
  const char byte = 'h';
  (void)!write(wake_pipe_[1], &byte, 1);
  changed_.wait(lock, [&] { return holder_ == holder; });
}

void TerminalBackEnd::WakeForFrame() {
  // A wake already asked for: the loop takes the newest frame when it comes to it.
  if (frame_wake_pending_.load(std::memory_order_acquire)) return;
  if (PresentOnProgramThread()) return;
  if (frame_wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  const char byte = 'f';
  (void)!write(wake_pipe_[1], &byte, 1);
}

bool TerminalBackEnd::PresentOnProgramThread() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;  // the loop is awake, and looks for frames before it sleeps
  // Anything but drawing cells on a terminal that takes them is the loop's: a redraw, a picture,
  // a screen too small, a child's terminal, the end, and frames faster than the display.
  if (holder_ != Holder::kPresentation || !fits_ || output_lost_ || output_waits_ || needs_redraw_ ||
      protocol_ != graphics::PictureProtocol::kCells || !unwritten_.empty() || port_->program_end.ended() ||
      std::chrono::steady_clock::now() < next_present_) {
    return false;
  }
  const machine::Frame* frame = port_->frames.TakeNewer();
  if (frame != nullptr) {
    on_program_thread_ = true;
    Present(*frame);
    on_program_thread_ = false;
  }
  return unwritten_.empty() && !output_lost_;
}

void TerminalBackEnd::ShowChildFailure(const char* path, int error) {
  // The terminal is the child's (cooked, and not read by the loop): the reason stays until the
  // viewer presses Enter, or the show is ended meanwhile (Ctrl-C is a signal here).
  std::fprintf(stderr, "nocarrier: cannot run %s: %s\nPress Enter to go back.", path, std::strerror(error));
  std::fflush(stderr);
  for (;;) {
    if (port_ != nullptr && port_->halt.pending()) return;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 100);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    char line[256];
    const ssize_t count = read(STDIN_FILENO, line, sizeof line);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || std::memchr(line, '\n', static_cast<std::size_t>(count)) != nullptr) return;
  }
}

void TerminalBackEnd::ServeHolderChange() {
  if (wanted_holder_ == holder_) return;
  if (wanted_holder_ == Holder::kChild) {
    // Cooked mode, colours reset, cursor visible, and no more reading: the main loop leaves
    // standard input alone from here on, so every key typed now is the child's.
    if (!output_lost_) {
      LeavePalette();
      LeaveRawMode(RowBelow(), true);
    }
  } else {
    if (!output_lost_) {
      EnterRawMode();
      UpdateSize();  // the child may have seen a resize that the presentation did not
    }
    needs_redraw_ = true;
    screen_->writer().Invalidate();
  }
  holder_ = wanted_holder_;
  changed_.notify_all();
}

void TerminalBackEnd::SetPausedForSize(bool paused) {
  if (paused == paused_for_size_) return;
  paused_for_size_ = paused;
  ApplyPause();
}

void TerminalBackEnd::ApplyPause() {
  if (port_ != nullptr && port_->pacer != nullptr) port_->pacer->SetPaused(paused_for_size_ || suspended_);
}

void TerminalBackEnd::Suspend() {
  // As vim and less do: the terminal as it was found, then the job stops; virtual time stands
  // still meanwhile, so the show goes on from where it was rather than racing to catch up.
  // A child program that has the terminal is stopped instead, as by its own suspend key: the
  // wait for it then stops this process too, and continues the child when we go on.
  if (holder_ == Holder::kChild && child::StopChildProcess()) return;
  const bool ours = holder_ == Holder::kPresentation && !output_lost_;
  if (ours) {
    LeavePalette();
    LeaveRawMode(RowBelow(), true);
  }
  suspended_ = true;
  ApplyPause();
  StopJob();
  suspended_ = false;
  ApplyPause();
  // The continuation and any resize while stopped are served by the resumption.
  DrainWakePipe();
  if (ours) Resume();
}

void TerminalBackEnd::Resume() {
  // The shell had the terminal meanwhile: raw mode again, and everything drawn anew.
  EnterRawMode();
  UpdateSize();
  screen_->writer().Invalidate();
  needs_redraw_ = true;
}

void TerminalBackEnd::UpdateSize() {
  winsize size{};
  int columns = machine::kTextColumns, rows = machine::kTextRows;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  fits_ = columns >= machine::kTextColumns && rows >= machine::kTextRows;
  if (protocol_ != graphics::PictureProtocol::kCells) {
    // A resize may come with another font size.
    const PictureEnvironment now = ReadPictureEnvironment(STDOUT_FILENO, abilities_);
    if (now.cell_width > 0 && now.cell_height > 0) {
      picture_environment_.cell_width = now.cell_width;
      picture_environment_.cell_height = now.cell_height;
    }
  }
  if (fits_) {
    screen_column_ = (columns - machine::kTextColumns) / 2;
    screen_row_ = (rows - machine::kTextRows) / 2;
    terminal_rows_ = rows;
    screen_->writer().SetOrigin((columns - machine::kTextColumns) / 2, (rows - machine::kTextRows) / 2);
    screen_->writer().SetTerminalSize(columns, rows);
    needs_redraw_ = true;
    SetRowBelowScreen(screen_->writer().RowBelowScreen());
    SetPausedForSize(false);
    return;
  }
  // Virtual time stands still until the screen fits again, so nothing of the show is missed.
  SetPausedForSize(true);
  if (!output_lost_) LeavePalette();
  screen_->writer().Invalidate();
  const std::string message =
      "\x1b[0m\x1b[H\x1b[2J\x1b[?25h"
      "This terminal is " +
      std::to_string(columns) + "x" + std::to_string(rows) +
      ". The presentation needs at least 80x25.\r\n"
      "Please make the terminal larger; the show goes on from where it stopped.\r\n"
      "(Ctrl-C ends it.)\r\n";
  message_rows_ = 3;
  SetRowBelowScreen(message_rows_);
  if (!output_lost_) Write(message);
}

void TerminalBackEnd::Present(const machine::Frame& frame) {
  if (bell_.Ring(frame.beep_count, TerminalBell::Clock::now())) Write("\a");
  if (protocol_ != graphics::PictureProtocol::kCells) {
    PresentPicture(frame);
    return;
  }
  output_.clear();
  screen_->Draw(frame, output_);
  needs_redraw_ = false;
  if (!output_.empty()) {
    Write(output_);
    SetPaletteChanged(screen_->writer().palette_sent());
    next_present_ = std::chrono::steady_clock::now() + kMinPresentInterval;
  }
}

void TerminalBackEnd::PresentPicture(const machine::Frame& frame) {
  if (!needs_redraw_ && has_shown_ && picture::LooksTheSame(frame, *shown_frame_)) return;
  // The interval counts from the frame taken, so the time to make and write a picture does not
  // push the next one to a later frame.
  const std::chrono::steady_clock::time_point taken = std::chrono::steady_clock::now();
  // After a resize or a hand-over the picture goes anew; otherwise only what changed.
  const bool anew = needs_redraw_ || !has_shown_ || !picture_shown_;
  output_.clear();
  if (abilities_.synchronized_output) output_ += "\x1b[?2026h";
  // The cells around a new picture are cleared.
  if (anew) output_ += "\x1b[0m\x1b[?25l\x1b[2J";
  picture_->Append(frame, anew ? nullptr : shown_frame_.get(),
                   {screen_row_, screen_column_, picture_environment_.cell_width, picture_environment_.cell_height,
                    screen_row_ + machine::kTextRows >= terminal_rows_},
                   output_);
  if (abilities_.synchronized_output) output_ += "\x1b[?2026l";
  machine::CopyFrame(frame, *shown_frame_);
  has_shown_ = true;
  needs_redraw_ = false;
  picture_shown_ = true;
  screen_->writer().Invalidate();  // the cells are no longer what the writer last drew
  Write(output_);
  next_present_ = taken + kMinPictureInterval;
}

void TerminalBackEnd::Write(const std::string& bytes) {
  if (on_program_thread_) {
    if (!output_lost_ && unwritten_.WriteOrHold(TerminalOutput(), bytes) == HeldOutput::Result::kFailed) LoseOutput();
    return;
  }
  // The rest of a frame the program thread drew goes first.
  if (!unwritten_.empty()) Write(unwritten_.Take());
  const int terminal = TerminalOutput();
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  using Clock = std::chrono::steady_clock;
  Clock::time_point stalled_since = Clock::time_point::max();  // once halted: since no byte went
  Clock::time_point taken_last = Clock::time_point::max();     // a caller's: since no byte went
  while (left > 0 && !output_lost_) {
    const ssize_t written = write(terminal, data, left);
    if (written > 0) {
      data += written;
      left -= static_cast<std::size_t>(written);
      stalled_since = Clock::time_point::max();  // a slow terminal is not a stalled one
      taken_last = Clock::time_point::max();
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A caller who stopped reading is dropped after the bound, and the show ends.
      if (caller_.caller && caller_.stall_limit.count() > 0) {
        taken_last = std::min(taken_last, Clock::now());
        if (Clock::now() - taken_last >= caller_.stall_limit) {
          GiveUpOutput();
          if (port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
          return;
        }
      }
      // A terminal that does not read holds the frames back while the program runs; once the
      // program is halted (a signal, a break) they are given up after a short wait, so that a
      // stalled terminal cannot hold the process.
      if (port_ != nullptr && port_->halt.pending()) {
        const Clock::time_point now = Clock::now();
        stalled_since = std::min(stalled_since, now);
        if (now - stalled_since >= kHaltedWriteWait) {
          GiveUpOutput();
          return;
        }
      }
      pollfd out{terminal, POLLOUT, 0};
      poll(&out, 1, kStalledPollMs);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      LoseOutput();
    }
  }
}

void TerminalBackEnd::GiveUpOutput() {
  // What can still get through: the escape sequence cut off cancelled, the modes and settings.
  output_lost_ = true;
  LeaveRawMode(RowBelow(), true, true);
  SetPausedForSize(false);
}

void TerminalBackEnd::LoseOutput() {
  // The terminal is gone (EPIPE, EIO): restore what can be restored and end the program.
  output_lost_ = true;
  LeaveRawMode(RowBelow(), false);
  SetPausedForSize(false);
  if (port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
}

TerminalBackEnd::Wakes TerminalBackEnd::DrainWakePipe() {
  Wakes wakes;
  char bytes[64];
  ssize_t count;
  // A read that does not fill the buffer has emptied the pipe: no second read to learn that.
  do {
    count = read(wake_pipe_[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
      wakes.resized |= bytes[i] == kWakeResized;
      wakes.suspend |= bytes[i] == kWakeSuspend;
      wakes.continued |= bytes[i] == kWakeContinued;
    }
  } while (count == static_cast<ssize_t>(sizeof bytes));
  return wakes;
}

void TerminalBackEnd::Deliver(const DecodedKey& key) {
  if (key.control != text::HostControl::kNone) {
    Act(key.control);
  } else if (key.is_pause) {
    port_->keys.PressPause();
  } else if (!key.is_break && suspend_character_ >= 0 && (key.keystroke & 0xFF) == suspend_character_) {
    Suspend();
  } else if (!key.is_break) {
    port_->keys.Press(key.keystroke);
  } else if (paused_for_size_) {
    // The program cannot see the break while virtual time stands still: end it from here.
    port_->RequestHalt(machine::kBreakExitCode);
    SetPausedForSize(false);
  } else {
    break_keys_.Press(*port_);
  }
}

void TerminalBackEnd::DecodeKeys(const char* bytes, std::size_t count) {
  decoder_->Push(bytes, count);
  while (auto key = decoder_->Next()) Deliver(*key);
}

bool TerminalBackEnd::ReadKeys() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    DecodeKeys(bytes, static_cast<std::size_t>(count));
    return true;
  }
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_lost_ = true;
    // A caller's hang-up ends the call at once (the daemon's SIGHUP may come later or not at all).
    if (caller_.caller && port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
  }
  return false;
}

void TerminalBackEnd::Run(machine::HostPort& port) {
  std::unique_lock lock(mutex_);
  port_ = &port;
  // The loop sleeps until there is something to do: a frame to draw, a key, a resize or a hand-
  // over (the wake pipe), or the end of the wait for the rest of an escape sequence.
  port.frames.SetWaker(this, false);
  UpdateSize();
  // Keys typed while the terminal answered the probe come first.
  DecodeKeys(typed_during_probe_.data(), typed_during_probe_.size());
  typed_during_probe_.clear();
  for (;;) {
    if (!unwritten_.empty()) Write({});  // the rest of a frame the program thread drew
    ServeHolderChange();
    const bool ended = port.program_end.ended();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    int timeout_ms = -1;
    if (holder_ == Holder::kPresentation && fits_ && !output_lost_) {
      if (now < next_present_ && !ended && !needs_redraw_) {
        // Too soon after the last frame: the next one is drawn when the interval is over. Until
        // then newer frames need not wake the loop.
        timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_present_ - now).count());
      } else {
        // Cleared before taking: a frame published from here on wakes the loop again.
        frame_wake_pending_.store(false, std::memory_order_release);
        const machine::Frame* frame = port.frames.TakeNewer();
        if (frame == nullptr && needs_redraw_) frame = port.frames.current();
        if (frame != nullptr) Present(*frame);
      }
    } else {
      frame_wake_pending_.store(false, std::memory_order_release);
    }
    if (ended) break;

    const bool reading = holder_ == Holder::kPresentation && !input_lost_;
    if (reading && key_pending_since_) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *key_pending_since_);
      const int left = std::max(decoder_->PendingWaitMs() - static_cast<int>(waited.count()), 0);
      timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
    }
    pollfd fds[2] = {{wake_pipe_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Asleep, the program thread may draw frames itself.
    lock.unlock();
    const int ready = poll(fds, reading ? 2 : 1, timeout_ms);
    lock.lock();
    if (ready < 0) continue;  // EINTR: a signal, most likely SIGWINCH
    if ((fds[0].revents & POLLIN) != 0) {
      const Wakes wakes = DrainWakePipe();
      const bool ours = holder_ == Holder::kPresentation && !output_lost_;
      if (wakes.suspend) {
        Suspend();
      } else if (wakes.continued && ours) {
        Resume();  // stopped from outside (SIGSTOP), and the shell may have changed the modes
      } else if (wakes.resized && ours) {
        UpdateSize();
      }
    }
    if (!reading) continue;
    // The wait for the rest of a sequence or a control string counts from its last byte.
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && ReadKeys()) key_pending_since_.reset();
    // A lone Esc, or the start of a sequence that never came whole: after the wait it is taken
    // as it is.
    if (key_pending_since_ &&
        Clock::now() - *key_pending_since_ >= std::chrono::milliseconds(decoder_->PendingWaitMs())) {
      while (auto key = decoder_->Flush()) Deliver(*key);
    }
    if (decoder_->PendingWaitMs() < 0) {
      key_pending_since_.reset();
    } else if (!key_pending_since_) {
      key_pending_since_ = Clock::now();
    }
  }
  port.frames.SetWaker(nullptr, false);
  SetPausedForSize(false);
}

}  // namespace

std::unique_ptr<platform::host::display::BackEnd> MakeTerminalBackEnd(bool bell, run::GraphicsMode graphics,
                                                                      CallerSettings caller) {
  return std::make_unique<TerminalBackEnd>(bell, graphics, caller);
}

}  // namespace platform::host::display::terminal
