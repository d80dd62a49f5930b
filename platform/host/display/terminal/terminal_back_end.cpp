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
#include <cstdint>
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
#include "platform/host/display/terminal/repeat_choice.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "platform/host/display/terminal/terminal_bell.h"
#include "platform/host/display/terminal/terminal_entry.h"
#include "platform/host/display/terminal/terminal_modes.h"
#include "platform/host/display/terminal/terminal_probe.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/scanline_colours.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/host/run/program_thread_work.h"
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

// What the loop asks of the program thread, as bits.
enum Request : unsigned {
  kRequestSize = 1,      // the terminal was resized (and the first screen is drawn whole)
  kRequestSuspend = 2,   // the suspend key, or SIGTSTP
  kRequestContinue = 4,  // going on after a stop from outside: the shell may have changed the modes
  kRequestFrame = 8,     // the terminal took what was held up: the newest frame is due
};
// What the program thread writes to the loop's wake pipe, beside the signal handlers' bytes.
constexpr char kWakeReading = 'r';  // the keys are to be read no more, or again
constexpr char kWakeHeld = 'o';     // bytes wait for the terminal to take them
constexpr char kWakeEnded = 'e';    // the program has ended
constexpr char kWakeStop = 's';     // the terminal is left as found: the job may stop

// One thread draws: the program thread, from Run's start until the program ends, at each frame
// that changes the screen (WakeForFrame) and between frames (DoWork, which the pacer does before
// it waits and when the loop asks), where it also serves what the loop saw: a resize, a suspend,
// a continuation, a terminal that took what was held up. The loop (Run, the main thread) reads
// keys and the wake pipe, writes what the terminal did not take at once and stops the job for a
// suspend; it never draws.
// Once the program thread has ended the main thread closes the display (the last screen, the
// way out).
class TerminalBackEnd final : public BackEnd, private machine::FrameWaker, private run::ProgramThreadWork {
 public:
  TerminalBackEnd(bool bell, run::GraphicsMode graphics, run::ProgramThreadWorker& worker, CallerSettings caller)
      : graphics_mode_(graphics), worker_(worker), caller_(caller), bell_(bell) {}
  bool Open() override;
  void Run(machine::HostPort& port) override;
  int OpenFailureExitCode() const override { return open_failure_exit_code_; }
  void Close() override;
  void HandDisplayToChild() override;
  void TakeDisplayBack() override;
  void ShowChildFailure(const char* path, int error) override;

 private:
  // In Open: a terminal smaller than the screen is asked to grow to it, and given a moment.
  void AskToFit();
  // Program thread.
  void WakeForFrame() override;
  TimePoint DoWork() override { return Serve(false); }
  // What the loop asked for, then the newest frame where one is due (at once where `ending`);
  // returns when it is due otherwise.
  TimePoint Serve(bool ending);
  void UpdateSize();
  void Present(const machine::Frame& frame);
  // The screen as the VGA picture, where the terminal shows images.
  void PresentPicture(const machine::Frame& frame);
  // The picture deleted and, with `as_cells`, the last screen drawn as text cells in its place,
  // for the scrollback and for whoever has the terminal next.
  void LeavePicture(bool as_cells);
  // Before the terminal goes to others or the show ends, or shows a message: out of palette mode.
  void LeavePalette();
  // The terminal as it was found, for others (the palette, raw mode).
  void LeaveTerminal();
  void Suspend();
  void Resume();
  void SetPausedForSize(bool paused);
  void ApplyPause();
  void SetRowBelow(int row);
  int RowBelow() const { return row_below_.load(std::memory_order_relaxed); }

  // Program thread or, while it waits for the terminal, any: what the terminal does not take at
  // once is held for the loop.
  void Write(std::string_view bytes);
  // Waits until the terminal has taken what is held: as long as it takes, or, where the program
  // is halted, until it has taken nothing for kHaltedWriteWait.
  void DrainHeld();
  // Writes what the terminal takes of the held bytes now; the same rules for giving them up.
  // True once none are held. `stalled_since`: since when the terminal took nothing.
  bool WriteHeldOut(std::chrono::steady_clock::time_point& stalled_since);
  // A terminal that takes nothing is waited for only so long: once the program is halted, and a
  // caller's always.
  bool WaitsLimited() const { return caller_limited() || (port_ != nullptr && port_->halt.pending()); }
  bool caller_limited() const { return caller_.caller && caller_.stall_limit.count() > 0; }
  void LoseOutput();
  void GiveUpOutput();  // the program is halted and the terminal does not read

  // The loop (main thread).
  void Ask(unsigned request);
  void WakeLoop(char byte) const { (void)!write(wake_pipe_[1], &byte, 1); }
  // Does what the program thread waits for: reading keys no more (a child takes the terminal)
  // or again, and stopping the job (the terminal left as found). Whether keys are read.
  bool ServeProgramThread();
  void ServeWakes();
  // Empties the wake pipe; what it held is done already (a resize or a continuation after a stop
  // of our own).
  void DropWakes();
  void AskToSuspend();
  // True when bytes came.
  bool ReadKeys();
  void DecodeKeys(const char* bytes, std::size_t count);
  void Deliver(const DecodedKey& key);

  // Set in Open, read by all.
  bool opened_ = false;
  int open_failure_exit_code_ = machine::kOutputFailedExitCode;
  int wake_pipe_[2] = {-1, -1};
  ColourDepth depth_ = ColourDepth::kTrueColour;
  TerminalAbilities abilities_;
  graphics::PictureProtocol protocol_ = graphics::PictureProtocol::kCells;
  int suspend_character_ = -1;
  run::GraphicsMode graphics_mode_;
  run::ProgramThreadWorker& worker_;
  CallerSettings caller_;
  machine::HostPort* port_ = nullptr;  // set before the waker and the work

  // The program thread's (and the main thread's once it has ended).
  std::optional<CellScreen> screen_;
  TerminalBell bell_;
  PictureEnvironment picture_environment_;
  std::optional<graphics::PictureSender> picture_;
  bool picture_shown_ = false;  // the terminal holds our image
  int screen_column_ = 0;       // where the 80x25 screen sits (0-based)
  int screen_row_ = 0;
  int terminal_rows_ = machine::kTextRows;
  std::unique_ptr<machine::Frame> shown_frame_ = std::make_unique<machine::Frame>();
  bool has_shown_ = false;
  std::string output_;
  bool fits_ = true;
  int message_rows_ = 0;
  bool suspended_ = false;
  bool child_has_terminal_ = false;
  bool needs_redraw_ = true;
  bool frame_pending_ = false;  // a frame that changes the screen waits to be drawn
  std::chrono::steady_clock::time_point next_present_{};

  // The loop's.
  std::string typed_during_probe_;
  std::optional<KeyDecoder> decoder_;
  text::BreakKeys break_keys_;
  bool input_lost_ = false;
  std::optional<std::chrono::steady_clock::time_point> key_pending_since_;

  // Between the two.
  std::atomic<unsigned> requests_{0};
  std::atomic<bool> output_lost_{false};
  std::atomic<bool> paused_for_size_{false};
  std::atomic<bool> child_holds_{false};  // the terminal is a child's
  std::atomic<int> row_below_{machine::kTextRows};
  HeldOutput held_;
  // What the program thread waits for the loop to do: stop reading keys, or stop the job (on the
  // main thread: a stop signal that this process sends itself reaches that thread, and the stop
  // has to have happened before the terminal is taken back).
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reading_wanted_ = true;
  bool loop_reads_ = true;
  bool stop_wanted_ = false;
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
  screen_->writer().SetRepeat(ChooseRepeat(abilities_, !abilities_.answered && TerminfoHasRepeat()));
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

void TerminalBackEnd::LeaveTerminal() {
  if (output_lost_) return;
  LeavePalette();
  // The leaving bytes go straight to the terminal: what is held goes first.
  DrainHeld();
  if (!output_lost_) LeaveRawMode(RowBelow(), true);
}

void TerminalBackEnd::Close() {
  if (!opened_) return;
  if (!child_has_terminal_ && !output_lost_ && port_ != nullptr) {
    // The program's last frame, where the program thread did not get to draw it.
    DrainHeld();
    if (fits_ && !output_lost_) {
      const machine::Frame* frame = port_->frames.TakeNewer();
      if (frame == nullptr && needs_redraw_) frame = port_->frames.current();
      if (frame != nullptr) Present(*frame);
    }
    LeaveTerminal();
  }
  SetPausedForSize(false);
  ReleaseTerminal();
  close(wake_pipe_[0]);
  close(wake_pipe_[1]);
  opened_ = false;
}

void TerminalBackEnd::HandDisplayToChild() {
  // The loop leaves standard input alone from here on, so every key typed now is the child's.
  {
    std::unique_lock lock(mutex_);
    reading_wanted_ = false;
    WakeLoop(kWakeReading);
    changed_.wait(lock, [&] { return !loop_reads_; });
  }
  // Cooked mode, colours reset, cursor visible.
  LeaveTerminal();
  child_has_terminal_ = true;
  child_holds_.store(true);
}

void TerminalBackEnd::TakeDisplayBack() {
  child_holds_.store(false);
  child_has_terminal_ = false;
  // The child may have seen a resize that the presentation did not; a continuation or a resize
  // asked for meanwhile is served by this.
  requests_.fetch_and(~unsigned{kRequestSize | kRequestContinue});
  if (!output_lost_) {
    EnterRawMode();
    UpdateSize();
  }
  needs_redraw_ = true;
  screen_->writer().Invalidate();
  {
    std::lock_guard lock(mutex_);
    reading_wanted_ = true;
  }
  WakeLoop(kWakeReading);
}

void TerminalBackEnd::WakeForFrame() {
  frame_pending_ = true;
  if (!port_->program_end.ended()) {
    Serve(false);
    return;
  }
  // The program's end: its last frame now, then the loop may go.
  Serve(true);
  WakeLoop(kWakeEnded);
}

run::ProgramThreadWork::TimePoint TerminalBackEnd::Serve(bool ending) {
  // While a child has the terminal, what was asked waits for the terminal to come back.
  if (child_has_terminal_) return kNotUntilAsked;
  if (requests_.load(std::memory_order_relaxed) != 0) {
    const unsigned requests = requests_.exchange(0, std::memory_order_acquire);
    if ((requests & kRequestSuspend) != 0) {
      Suspend();
    } else if ((requests & kRequestContinue) != 0) {
      Resume();
    } else if ((requests & kRequestSize) != 0) {
      UpdateSize();
    }
  }
  // Nothing is drawn while the terminal is another's or has not taken what it was given: once it
  // has, the loop asks for the newest frame.
  if (output_lost_ || !held_.empty() || !fits_) return kNotUntilAsked;
  if (!frame_pending_ && !needs_redraw_) return kNotUntilAsked;
  // Frames faster than the display (a speed above 1) are drawn at most every kMinPresentInterval.
  if (!ending && !needs_redraw_ && std::chrono::steady_clock::now() < next_present_) return next_present_;
  const machine::Frame* frame = port_->frames.TakeNewer();
  if (frame == nullptr && needs_redraw_) frame = port_->frames.current();
  frame_pending_ = false;
  if (frame != nullptr) Present(*frame);
  return kNotUntilAsked;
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

void TerminalBackEnd::SetPausedForSize(bool paused) {
  if (paused == paused_for_size_.load()) return;
  paused_for_size_.store(paused);
  ApplyPause();
}

void TerminalBackEnd::ApplyPause() {
  if (port_ != nullptr && port_->pacer != nullptr) port_->pacer->SetPaused(paused_for_size_.load() || suspended_);
}

void TerminalBackEnd::SetRowBelow(int row) {
  row_below_.store(row, std::memory_order_relaxed);
  SetRowBelowScreen(row);
}

void TerminalBackEnd::Suspend() {
  // As vim and less do: the terminal as it was found, then the job stops; virtual time stands
  // still meanwhile, so the show goes on from where it was rather than racing to catch up.
  const bool ours = !output_lost_;
  LeaveTerminal();
  suspended_ = true;
  ApplyPause();
  {
    std::unique_lock lock(mutex_);
    stop_wanted_ = true;
    WakeLoop(kWakeStop);
    changed_.wait(lock, [&] { return !stop_wanted_; });
  }
  suspended_ = false;
  ApplyPause();
  // The continuation and any resize while stopped are served by the resumption.
  requests_.fetch_and(~unsigned{kRequestSize | kRequestContinue});
  if (ours) Resume();
}

void TerminalBackEnd::Resume() {
  // The shell had the terminal meanwhile: raw mode again, and everything drawn anew.
  if (output_lost_) return;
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
    SetRowBelow(screen_->writer().RowBelowScreen());
    SetPausedForSize(false);
    return;
  }
  // Virtual time stands still until the screen fits again, so nothing of the show is missed.
  SetPausedForSize(true);
  LeavePalette();
  screen_->writer().Invalidate();
  const std::string message =
      "\x1b[0m\x1b[H\x1b[2J\x1b[?25h"
      "This terminal is " +
      std::to_string(columns) + "x" + std::to_string(rows) +
      ". The presentation needs at least 80x25.\r\n"
      "Please make the terminal larger; the show goes on from where it stopped.\r\n"
      "(Ctrl-C ends it.)\r\n";
  message_rows_ = 3;
  SetRowBelow(message_rows_);
  Write(message);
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

void TerminalBackEnd::Write(std::string_view bytes) {
  if (output_lost_) return;
  switch (held_.WriteOrHold(TerminalOutput(), bytes)) {
    case HeldOutput::Result::kWritten: break;
    case HeldOutput::Result::kHeld: WakeLoop(kWakeHeld); break;
    case HeldOutput::Result::kFailed: LoseOutput(); break;
  }
}

bool TerminalBackEnd::WriteHeldOut(std::chrono::steady_clock::time_point& stalled_since) {
  using Clock = std::chrono::steady_clock;
  std::size_t written = 0;
  const HeldOutput::Result result = held_.WriteHeld(TerminalOutput(), written);
  if (result == HeldOutput::Result::kFailed) {
    LoseOutput();
    return true;
  }
  if (result == HeldOutput::Result::kWritten) return true;
  // A terminal that does not read holds the frames back while the program runs; once the
  // program is halted (a signal, a break) they are given up after a short wait, so that a
  // stalled terminal cannot hold the process. A slow terminal is not a stalled one.
  const Clock::time_point now = Clock::now();
  if (written > 0) {
    stalled_since = Clock::time_point::max();
    return false;
  }
  stalled_since = std::min(stalled_since, now);
  if (port_ != nullptr && port_->halt.pending() && now - stalled_since >= kHaltedWriteWait) {
    GiveUpOutput();
    return true;
  }
  // A caller who stopped reading is dropped after the bound, and the show ends.
  if (caller_limited() && now - stalled_since >= caller_.stall_limit) {
    GiveUpOutput();
    if (port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
    return true;
  }
  return false;
}

void TerminalBackEnd::DrainHeld() {
  std::chrono::steady_clock::time_point stalled_since = std::chrono::steady_clock::time_point::max();
  while (!output_lost_ && !held_.empty()) {
    if (WriteHeldOut(stalled_since)) return;
    pollfd out{TerminalOutput(), POLLOUT, 0};
    poll(&out, 1, kStalledPollMs);
  }
}

void TerminalBackEnd::GiveUpOutput() {
  // What can still get through: the escape sequence cut off cancelled, the modes and settings.
  if (output_lost_.exchange(true)) return;
  held_.GiveUp();
  LeaveRawMode(RowBelow(), true, true);
}

void TerminalBackEnd::LoseOutput() {
  // The terminal is gone (EPIPE, EIO): restore what can be restored and end the program.
  if (output_lost_.exchange(true)) return;
  held_.GiveUp();
  LeaveRawMode(RowBelow(), false);
  if (port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
}

void TerminalBackEnd::Ask(unsigned request) {
  requests_.fetch_or(request, std::memory_order_release);
  worker_.AskForWork();
}

bool TerminalBackEnd::ServeProgramThread() {
  std::lock_guard lock(mutex_);
  if (loop_reads_ != reading_wanted_) {
    loop_reads_ = reading_wanted_;
    changed_.notify_all();
  }
  if (stop_wanted_) {
    StopJob();
    // The continuation, and any resize while stopped, are served by the resumption.
    DropWakes();
    stop_wanted_ = false;
    changed_.notify_all();
  }
  return loop_reads_ && !input_lost_;
}

void TerminalBackEnd::DropWakes() {
  char bytes[64];
  while (read(wake_pipe_[0], bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
  }
}

void TerminalBackEnd::AskToSuspend() {
  // A child program that has the terminal is stopped instead, as by its own suspend key: the
  // wait for it then stops this process too, and continues the child when we go on. Before or
  // after one runs, the job stops as it is (the program thread waits for the child, and the
  // pacer starts afresh after it).
  if (child_holds_.load()) {
    if (!child::StopChildProcess()) {
      StopJob();
      DropWakes();
    }
    return;
  }
  Ask(kRequestSuspend);
}

void TerminalBackEnd::ServeWakes() {
  char bytes[64];
  ssize_t count;
  // A read that does not fill the buffer has emptied the pipe: no second read to learn that.
  do {
    count = read(wake_pipe_[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
      switch (bytes[i]) {
        case kWakeResized: Ask(kRequestSize); break;
        case kWakeSuspend: AskToSuspend(); break;
        // Stopped from outside (SIGSTOP): the shell may have had the terminal.
        case kWakeContinued: Ask(kRequestContinue); break;
        default: break;  // a wake of the program thread's: looked at below
      }
    }
  } while (count == static_cast<ssize_t>(sizeof bytes));
}

void TerminalBackEnd::Deliver(const DecodedKey& key) {
  if (key.control != text::HostControl::kNone) {
    Act(key.control);
  } else if (key.is_pause) {
    port_->keys.PressPause();
  } else if (!key.is_break && suspend_character_ >= 0 && (key.keystroke & 0xFF) == suspend_character_) {
    AskToSuspend();
  } else if (!key.is_break) {
    port_->keys.Press(key.keystroke);
  } else if (paused_for_size_.load()) {
    // The program cannot see the break while virtual time stands still: end it from here.
    port_->RequestHalt(machine::kBreakExitCode);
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
  using Clock = std::chrono::steady_clock;
  port_ = &port;
  // The program thread draws from here on: the terminal's size first, and the screen whole.
  requests_.fetch_or(kRequestSize);
  port.frames.SetWaker(this, false);
  worker_.SetWork(this);
  worker_.AskForWork();
  // Keys typed while the terminal answered the probe come first.
  DecodeKeys(typed_during_probe_.data(), typed_during_probe_.size());
  typed_during_probe_.clear();
  // The loop sleeps until there is something to do: a key, a wake (a resize, a suspend, a
  // hand-over, bytes held up, the end), a terminal that takes held bytes, or the end of the wait
  // for the rest of an escape sequence.
  Clock::time_point stalled_since = Clock::time_point::max();
  for (;;) {
    const bool reading = ServeProgramThread();
    if (port.program_end.ended()) break;
    const bool holding = !held_.empty() && !output_lost_;
    int timeout_ms = holding && WaitsLimited() ? kStalledPollMs : -1;
    const Clock::time_point now = Clock::now();
    if (reading && key_pending_since_) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *key_pending_since_);
      const int left = std::max(decoder_->PendingWaitMs() - static_cast<int>(waited.count()), 0);
      timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
    }
    pollfd fds[3] = {
        {wake_pipe_[0], POLLIN, 0}, {holding ? TerminalOutput() : -1, POLLOUT, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, reading ? 3 : 2, timeout_ms);
    if (ready < 0) continue;  // EINTR: a signal, most likely SIGWINCH
    if ((fds[0].revents & POLLIN) != 0) ServeWakes();
    if (holding && WriteHeldOut(stalled_since) && !output_lost_) Ask(kRequestFrame);
    if (!reading) continue;
    // The wait for the rest of a sequence or a control string counts from its last byte.
    if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && ReadKeys()) key_pending_since_.reset();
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
  worker_.SetWork(nullptr);
  port.frames.SetWaker(nullptr, false);
}

}  // namespace

std::unique_ptr<platform::host::display::BackEnd> MakeTerminalBackEnd(bool bell, run::GraphicsMode graphics,
                                                                      run::ProgramThreadWorker& worker,
                                                                      CallerSettings caller) {
  return std::make_unique<TerminalBackEnd>(bell, graphics, worker, caller);
}

}  // namespace platform::host::display::terminal
