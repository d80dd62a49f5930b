// The nocarrier command in the browser: the program runs on the page's main thread and yields to
// the browser in its pacer (asyncify keeps its stack meanwhile); as it yields, the page draws the
// newest frame when the display can show it, and passes its keys on through the functions
// exported below. When the
// program has ended the page keeps its last screen and offers to play again.

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/start.h"
#include "platform/host/display/web/document_host.h"
#include "platform/host/display/web/page_clock.h"
#include "platform/host/display/web/page_display.h"
#include "platform/host/display/web/spoken_screen.h"
#include "platform/host/display/web/web_pacer.h"
#include "platform/host/run/launch.h"
#include "platform/host/run/launcher_options.h"
#include "platform/host/run/program_run.h"
#include "platform/machine/exit_codes.h"
#include "platform/machine/pc/machine.h"

// The page's side (nocarrier_page.js).
EM_JS(void, PageProgramEnded, (int exit_code), { Module.nocarrier.programEnded(exit_code); });
EM_JS(void, PageHeld, (double frame_ms), { Module.nocarrier.held(frame_ms); });
EM_ASYNC_JS(void, PageShowDocument, (const char* name, const char* text),
            { await Module.nocarrier.showDocument(UTF8ToString(name), UTF8ToString(text)); });
EM_ASYNC_JS(void, PageWaitForPlayAgain, (), { await Module.nocarrier.playAgainPressed(); });
EM_JS(void, PageFrameWaiting, (), { Module.nocarrier.frameWaiting(); });
EM_JS(void, PageBeep, (), { Module.nocarrier.beep(); });
EM_JS(void, PageSpeakText, (const char* text), { Module.nocarrier.speak(UTF8ToString(text)); });
EM_ASYNC_JS(void, PageSleep, (double milliseconds), { await Module.nocarrier.sleep(milliseconds); });

namespace platform::host::display::web {

namespace {

// The documents are built into the page's file system; DOS ran the program from their folder.
constexpr const char* kDocumentFolder = "/documents";
// The page has one command interpreter, the document viewer; DOS always had COMSPEC set.
constexpr const char* kCommandInterpreter = "C:\\COMMAND.COM";

// The program waits on a timer (cheaper than waking at every display refresh) that the page's keys
// cut short.
class BrowserClock final : public display::web::PageClock {
 public:
  double NowMilliseconds() override { return emscripten_get_now(); }
  void Yield(double milliseconds) override { PageSleep(milliseconds); }
};

class PageViewer final : public display::web::DocumentViewer {
 public:
  void Show(std::string_view name, std::string_view text) override {
    const std::string name_z(name);
    const std::string text_z(text);
    PageShowDocument(name_z.c_str(), text_z.c_str());
  }
};

void PageSpeak(const std::string& text) { PageSpeakText(text.c_str()); }

// The PC's keyboard buffer, read as a DOS child reads it.
class BiosTypedAhead final : public web::TypedAheadKeys {
 public:
  explicit BiosTypedAhead(machine::pc::KeyboardBuffer& buffer) : buffer_(buffer) {}
  std::optional<std::uint16_t> Take() override {
    if (buffer_.Empty()) return std::nullopt;
    return buffer_.Take();
  }
  void Put(std::uint16_t keystroke) override { static_cast<void>(buffer_.Put(keystroke)); }

 private:
  machine::pc::KeyboardBuffer& buffer_;
};

// Holds the picture at chosen virtual times (the first frame that begins at or after each), so
// that a test can compare the canvas with the native renderer's screenshot of the same frame.
class Holds final : public machine::FrameSink {
 public:
  Holds(display::web::WebPacer& pacer, std::vector<std::uint64_t> at_ms) : pacer_(pacer), at_ms_(std::move(at_ms)) {}
  void OnFrame(const machine::Frame& frame) override {
    if (next_ >= at_ms_.size()) return;
    if (!frame.program_ended && frame.start_time < machine::Milliseconds(at_ms_[next_])) return;
    ++next_;
    pacer_.SetHeld(true);
    PageHeld(static_cast<double>(machine::ToMilliseconds(frame.start_time)));
  }

 private:
  display::web::WebPacer& pacer_;
  std::vector<std::uint64_t> at_ms_;
  std::size_t next_ = 0;
};

struct PageRun {
  PageRun(double speed, std::vector<std::uint64_t> holds_ms)
      : pacer(clock, speed),
        machine(pacer),
        holds(pacer, std::move(holds_ms)),
        typed_ahead(machine.keyboard_buffer()),
        dos(viewer, typed_ahead),
        display(machine.keys(), {&PageFrameWaiting, &PageBeep}),
        spoken(&PageSpeak) {
    machine.AddFrameSink(holds);
    machine.AddFrameSink(display);
    machine.AddFrameSink(spoken);
  }
  BrowserClock clock;
  display::web::WebPacer pacer;
  machine::pc::Machine machine;
  Holds holds;
  PageViewer viewer;
  BiosTypedAhead typed_ahead;
  display::web::DocumentHost dos;
  display::web::PageDisplay display;
  display::web::SpokenScreen spoken;
};

// The run the page sees; kept after the program ended, for its last screen.
std::unique_ptr<PageRun> page_run;

// A run the page's player bar asks for: the viewer's own or the demonstration, from a moment on
// (the machine running free up to it with the demonstration's keys: it is deterministic, so the
// frames from there are the ones a viewer would have seen).
struct RunChoice {
  bool demo = false;
  std::uint64_t start_ms = 0;
};
// Set by the page: the run going on halts, and the next one starts as chosen.
std::optional<RunChoice> next_run;
// The halt of a run ended for the next one; not an exit code the page shows.
constexpr int kRestartHalt = 256;
// The player bar's speed, kept from run to run.
double page_speed = 1.0;

// The page's own options, split off from the launcher's: --hold TIME (any number) and
// --start-at TIME.
bool TakePageOptions(int argc, char** argv, std::vector<const char*>& rest, std::vector<std::uint64_t>& holds_ms,
                     std::uint64_t& start_ms) {
  rest.push_back(argc > 0 ? argv[0] : "nocarrier");
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option != "--hold" && option != "--start-at") {
      rest.push_back(argv[i]);
      continue;
    }
    std::uint64_t at_ms = 0;
    if (i + 1 >= argc || !run::ParseVirtualTime(argv[++i], at_ms)) return false;
    if (option == "--hold") {
      holds_ms.push_back(at_ms);
    } else {
      start_ms = at_ms;
    }
  }
  return true;
}

int RunOnce(run::ProgramMain program) {
  const int exit_code = run::RunProgram(program);
  page_run->machine.PublishFinalScreen();
  return exit_code;
}

}  // namespace

int LaunchPage(int argc, char** argv, run::ProgramMain program) {
  std::vector<const char*> launcher_argv;
  std::vector<std::uint64_t> holds_ms;
  std::uint64_t start_ms = 0;
  run::LauncherOptions options;
  std::string error;
  bool parsed = false;
  if (!TakePageOptions(argc, argv, launcher_argv, holds_ms, start_ms)) {
    error = "--hold and --start-at want a virtual time";
  } else {
    parsed = ParseLauncherOptions(static_cast<int>(launcher_argv.size()), launcher_argv.data(), options, error);
  }
  // The demonstration's keys, for a run the player bar asks for.
  const char* demo_argv[] = {"nocarrier", "--demo"};
  run::LauncherOptions demo;
  if (parsed) parsed = ParseLauncherOptions(2, demo_argv, demo, error);
  if (!parsed) {
    std::fprintf(stderr, "nocarrier: %s\n", error.c_str());
    PageProgramEnded(machine::kUsageExitCode);
    return machine::kUsageExitCode;
  }
  setenv("COMSPEC", kCommandInterpreter, 0);
  if (chdir(kDocumentFolder) != 0) std::fprintf(stderr, "nocarrier: no %s folder\n", kDocumentFolder);
  page_speed = options.speed;

  // The first run is the address's (its keys and holds, a test's); a run played again is the same
  // kind as the one before, the viewer's own or the demonstration; the player bar chooses anew.
  RunChoice choice{options.demo, start_ms};
  for (bool first = true;; first = false) {
    page_run.reset();
    page_run = std::make_unique<PageRun>(page_speed, first ? holds_ms : std::vector<std::uint64_t>{});
    page_run->pacer.RunFreeUntil(machine::Milliseconds(choice.start_ms));
    if (first) {
      run::PressScheduledKeys(options.keys, page_run->machine.keys());
    } else if (choice.demo) {
      run::PressScheduledKeys(demo.keys, page_run->machine.keys());
    }
    AttachMachine(page_run->machine, page_run->dos);
    const int exit_code = RunOnce(program);
    if (!next_run) {
      PageProgramEnded(exit_code);
      PageWaitForPlayAgain();
    }
    if (next_run) {
      choice = *next_run;
      next_run.reset();
    } else {
      choice.start_ms = 0;
    }
  }
}

}  // namespace platform::host::display::web

namespace platform::host::run {

// The page finds no chapters yet: the pages that begin them are for its player bar.
int Launch(int argc, char** argv, ProgramMain program, std::span<const chapters::ChapterPage> /*chapter_pages*/) {
  return display::web::LaunchPage(argc, argv, program);
}

}  // namespace platform::host::run

// --- What the page calls, between the program's frames ------------------------------------------

using platform::host::display::web::page_run;
namespace page = platform::host::display::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE int nocarrier_draw() { return page_run && page_run->display.DrawWaiting() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* nocarrier_pixels() { return page_run ? page_run->display.pixels() : nullptr; }
EMSCRIPTEN_KEEPALIVE int nocarrier_drawn_band_count() { return page_run ? page_run->display.drawn_bands().count : 0; }
// Band `band` (below the count) of the last drawing.
EMSCRIPTEN_KEEPALIVE int nocarrier_drawn_band_first(int band) {
  return page_run->display.drawn_bands().bands[static_cast<std::size_t>(band)].first;
}
EMSCRIPTEN_KEEPALIVE int nocarrier_drawn_band_end(int band) {
  return page_run->display.drawn_bands().bands[static_cast<std::size_t>(band)].end;
}
EMSCRIPTEN_KEEPALIVE double nocarrier_drawn_frame_ms() {
  return page_run ? static_cast<double>(page_run->display.drawn_frame_ms()) : -1;
}
EMSCRIPTEN_KEEPALIVE int nocarrier_key_down(const char* key, int ctrl, int alt) {
  if (!page_run) return 0;
  return static_cast<int>(page_run->display.KeyDown(key, {ctrl != 0, alt != 0}));
}
EMSCRIPTEN_KEEPALIVE void nocarrier_press_break() {
  if (page_run) page_run->display.PressBreak();
}
EMSCRIPTEN_KEEPALIVE void nocarrier_set_hidden(int hidden) {
  if (page_run) page_run->pacer.SetHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void nocarrier_resume() {
  if (page_run) page_run->pacer.SetHeld(false);
}
EMSCRIPTEN_KEEPALIVE void nocarrier_set_paused(int paused) {
  if (page_run) page_run->pacer.SetPaused(paused != 0);
}
// The player bar's speeds; anything else is ignored.
EMSCRIPTEN_KEEPALIVE void nocarrier_set_speed(double speed) {
  if (!(speed >= 0.25 && speed <= 8)) return;
  page::page_speed = speed;
  if (page_run) page_run->pacer.SetSpeed(speed);
}
// Ends the run going on (the page wakes the program) and starts the next one: the demonstration
// (demo 1) or the viewer's own, from `start_ms` of virtual time on (a link's: bounded as an option's).
EMSCRIPTEN_KEEPALIVE void nocarrier_restart(int demo, double start_ms) {
  const double bounded_ms =
      start_ms > 0 ? std::min(start_ms, static_cast<double>(platform::host::run::kLatestVirtualTimeMs)) : 0;
  page::next_run = page::RunChoice{demo != 0, static_cast<std::uint64_t>(bounded_ms)};
  if (!page_run) return;
  page_run->pacer.SetPaused(false);
  page_run->pacer.SetHeld(false);
  page_run->machine.halt().Request(page::kRestartHalt);
}

}  // extern "C"
