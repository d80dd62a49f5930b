#include "platform/host/display/plain_text/plain_text_back_end.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host/display/plain_text/line_stream.h"
#include "platform/host/display/terminal/key_decoder.h"
#include "platform/host/display/terminal/narrow_glyphs.h"
#include "platform/host/text/break_keys.h"
#include "platform/host/text/code_page_437.h"

namespace platform::host::display::plain_text {

namespace {

enum class Holder { kPresentation, kChild };

class PlainTextBackEnd final : public BackEnd, private machine::FrameWaker {
 public:
  explicit PlainTextBackEnd(bool bell) : bell_(bell) {}
  bool Open() override;
  void Run(machine::HostPort& port) override;
  void Close() override;
  void HandDisplayToChild() override { ChangeHolder(Holder::kChild); }
  void TakeDisplayBack() override { ChangeHolder(Holder::kPresentation); }

 private:
  void WakeForFrame() override { Wake('f'); }
  void Wake(char byte) { (void)!write(wake_pipe_[1], &byte, 1); }
  void ChangeHolder(Holder holder);
  void ServeHolderChange();
  void EnterKeyMode();
  void LeaveKeyMode();
  void Present(const machine::Frame& frame);
  void ReadKeys();
  void Deliver(const terminal::DecodedKey& key);
  void Suspend();
  void Write(const std::string& text);

  bool bell_;
  bool opened_ = false;
  int wake_pipe_[2] = {-1, -1};
  bool keys_from_terminal_ = false;  // standard input is a terminal, read key by key
  bool input_open_ = true;
  std::optional<termios> saved_;
  int suspend_character_ = -1;
  bool utf8_ = true;
  struct sigaction previous_pipe_ {};
  bool output_lost_ = false;
  machine::HostPort* port_ = nullptr;
  terminal::KeyDecoder decoder_;
  text::BreakKeys break_keys_;
  LineStream stream_;
  std::string output_;
  std::uint32_t beeps_ = 0;
  bool has_beeps_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  Holder holder_ = Holder::kPresentation;  // the loop writes
  Holder wanted_holder_ = Holder::kPresentation;
};

bool PlainTextBackEnd::Open() {
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("nocarrier: pipe");
    return false;
  }
  // Output that goes away (a pipe's reader ended) ends the show instead of the process.
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous_pipe_);
  keys_from_terminal_ = isatty(STDIN_FILENO) != 0;
  if (keys_from_terminal_) {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
      std::fputs("nocarrier: cannot read the terminal's settings\n", stderr);
      close(wake_pipe_[0]);
      close(wake_pipe_[1]);
      sigaction(SIGPIPE, &previous_pipe_, nullptr);
      return false;
    }
    saved_ = settings;
    if (const cc_t key = settings.c_cc[VSUSP]; key > 0 && key < 0x20) suspend_character_ = key;
    EnterKeyMode();
  }
  utf8_ = terminal::DetectGlyphSet() == terminal::GlyphSet::kUtf8;
  opened_ = true;
  return true;
}

// Every key as it is typed, not echoed; Ctrl-C and the suspend key as keys. Output keeps its
// processing: a line end is the terminal's.
void PlainTextBackEnd::EnterKeyMode() {
  if (!saved_) return;
  termios keys = *saved_;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  keys.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys);
}

void PlainTextBackEnd::LeaveKeyMode() {
  if (saved_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &*saved_);
}

void PlainTextBackEnd::Write(const std::string& text) {
  if (output_lost_ || text.empty()) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      output_lost_ = true;
      if (port_ != nullptr) port_->RequestHalt(machine::kBreakExitCode);
      return;
    }
  }
}

void PlainTextBackEnd::Present(const machine::Frame& frame) {
  output_.clear();
  std::string text;
  stream_.Update(frame, text);
  if (utf8_) {
    output_ = std::move(text);
  } else {
    // Each character as the ASCII one most like it.
    for (std::size_t at = 0; at < text.size();) {
      char32_t c = U'?';
      if (!text::DecodeUtf8(text, at, c)) ++at;
      output_ += c == U'\n' ? '\n' : terminal::NarrowGlyphOf(c, terminal::GlyphSet::kAscii).byte;
    }
  }
  if (bell_ && has_beeps_ && frame.beep_count != beeps_ && isatty(STDOUT_FILENO)) output_ += '\a';
  beeps_ = frame.beep_count;
  has_beeps_ = true;
  Write(output_);
}

void PlainTextBackEnd::ChangeHolder(Holder holder) {
  std::unique_lock lock(mutex_);
  wanted_holder_ = holder;
  Wake('h');
  changed_.wait(lock, [&] { return holder_ == holder; });
}

void PlainTextBackEnd::ServeHolderChange() {
  if (wanted_holder_ == holder_) return;
  std::string end;
  stream_.End(end);
  if (wanted_holder_ == Holder::kChild) {
    // The line ended, the terminal's own settings, and no more reading: the child's keys are
    // the child's.
    Write(end);
    LeaveKeyMode();
  } else {
    EnterKeyMode();
  }
  holder_ = wanted_holder_;
  changed_.notify_all();
}

void PlainTextBackEnd::Suspend() {
  // As the terminal's suspend key would have: the terminal as found, the job stopped, and on
  // going on the keys again. Virtual time stands still meanwhile.
  output_.clear();
  stream_.Break(output_);
  Write(output_);
  LeaveKeyMode();
  if (port_->pacer != nullptr) port_->pacer->SetPaused(true);
  kill(0, SIGTSTP);
  if (port_->pacer != nullptr) port_->pacer->SetPaused(false);
  EnterKeyMode();
}

void PlainTextBackEnd::Deliver(const terminal::DecodedKey& key) {
  if (key.is_break) {
    break_keys_.Press(*port_);
  } else if (key.is_pause) {
    port_->keys.PressPause();
  } else if (keys_from_terminal_ && suspend_character_ >= 0 && (key.keystroke & 0xFF) == suspend_character_) {
    Suspend();
  } else {
    port_->keys.Press(key.keystroke);
  }
}

void PlainTextBackEnd::ReadKeys() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    decoder_.Push(bytes, static_cast<std::size_t>(count));
    while (const auto key = decoder_.Next()) Deliver(*key);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_open_ = false;  // the keys have ended (a file or pipe read to its end)
  }
}

void PlainTextBackEnd::Run(machine::HostPort& port) {
  std::unique_lock lock(mutex_);
  port_ = &port;
  port.frames.SetWaker(this, false);
  for (;;) {
    ServeHolderChange();
    const bool ended = port.program_end.ended();
    if (holder_ == Holder::kPresentation) {
      if (const machine::Frame* frame = port.frames.TakeNewer()) Present(*frame);
    }
    if (ended) break;
    const bool reading = holder_ == Holder::kPresentation && input_open_;
    pollfd watched[2] = {{wake_pipe_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int timeout_ms = reading ? decoder_.PendingWaitMs() : -1;
    lock.unlock();
    const int ready = poll(watched, reading ? 2 : 1, timeout_ms);
    lock.lock();
    if (ready < 0) continue;
    if ((watched[0].revents & POLLIN) != 0) {
      char drained[64];
      while (read(wake_pipe_[0], drained, sizeof drained) > 0) {
      }
    }
    if (!reading || holder_ != Holder::kPresentation) continue;
    if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ReadKeys();
    } else if (ready == 0) {
      if (const auto key = decoder_.Flush()) Deliver(*key);  // a lone Esc
    }
  }
}

void PlainTextBackEnd::Close() {
  if (!opened_) return;
  output_.clear();
  stream_.End(output_);
  Write(output_);
  if (holder_ == Holder::kPresentation) LeaveKeyMode();
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  close(wake_pipe_[0]);
  close(wake_pipe_[1]);
  opened_ = false;
}

}  // namespace

std::unique_ptr<BackEnd> MakePlainTextBackEnd(bool bell) { return std::make_unique<PlainTextBackEnd>(bell); }

}  // namespace platform::host::display::plain_text
