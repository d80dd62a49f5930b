// The native frame of a visitor's run in the page, for the browser test: the program on the
// native machine with the keys of the page's key log, each due at the virtual time (in dots) the
// page's machine took it, and its first frame that begins at or after a moment written as a PNG
// by the native renderer. The command's --key takes whole milliseconds; a key the visitor typed
// was taken between them.
//
// usage: web_native_frame AT_DOTS FILE.png [DUE_DOTS:KEYSTROKE:BREAK]...

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host/picture/png_writer.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/pc/machine.h"
#include "tests/harness/fake_host.h"
#include "tests/harness/program_run.h"

namespace {

using platform::machine::Dots;

// A number of the command line, whole and in range.
std::optional<std::uint64_t> Number(const char* text, char end, const char** rest, std::uint64_t most) {
  char* after = nullptr;
  const unsigned long long value = std::strtoull(text, &after, 10);
  if (after == text || *after != end || value > most) return std::nullopt;
  *rest = after + (end != '\0' ? 1 : 0);
  return value;
}

// The first frame from `at` on, drawn and written; the run halts then.
class Screenshot final : public platform::machine::FrameSink {
 public:
  Screenshot(platform::machine::HaltRequest& halt, Dots at, const char* path) : halt_(halt), at_(at), path_(path) {}
  void OnFrame(const platform::machine::Frame& frame) override {
    if (written_ || frame.start_time < at_) return;
    platform::host::picture::Image image;
    platform::host::picture::RenderFrame(frame, image);
    written_ = platform::host::picture::WritePng(path_, image);
    if (!written_) std::fprintf(stderr, "web_native_frame: cannot write %s\n", path_);
    halt_.Request(written_ ? 0 : 1);
  }
  bool written() const { return written_; }

 private:
  platform::machine::HaltRequest& halt_;
  Dots at_;
  const char* path_;
  bool written_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const char* rest = nullptr;
  const std::optional<std::uint64_t> at = argc >= 3 ? Number(argv[1], '\0', &rest, ~Dots{0} / 2) : std::nullopt;
  if (!at) {
    std::fputs("usage: web_native_frame AT_DOTS FILE.png [DUE_DOTS:KEYSTROKE:BREAK]...\n", stderr);
    return 2;
  }
  platform::machine::FreeRunningPacer pacer;
  platform::machine::pc::Machine machine(pacer);
  harness::FakeHost host(machine);
  Screenshot screenshot(machine.halt(), *at, argv[2]);
  machine.AddFrameSink(screenshot);
  for (int i = 3; i < argc; ++i) {
    const std::optional<std::uint64_t> due = Number(argv[i], ':', &rest, ~Dots{0} / 2);
    const std::optional<std::uint64_t> keystroke = due ? Number(rest, ':', &rest, 0xFFFF) : std::nullopt;
    const std::optional<std::uint64_t> is_break = keystroke ? Number(rest, '\0', &rest, 1) : std::nullopt;
    if (!is_break) {
      std::fprintf(stderr, "web_native_frame: not a key: %s\n", argv[i]);
      return 2;
    }
    machine.keys().Press({*due, static_cast<std::uint16_t>(*keystroke), *is_break == 1});
  }
  // Well past the moment: a program that ends first leaves no frame there.
  harness::RunProgramUntil(machine, host, platform::machine::ToMilliseconds(*at) + 60'000);
  if (!screenshot.written()) std::fputs("web_native_frame: no frame at that moment\n", stderr);
  return screenshot.written() ? 0 : 1;
}
