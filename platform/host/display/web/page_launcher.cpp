// The nocarrier command in the browser: the program runs on the page's main thread and yields to
// the browser in its pacer (asyncify keeps its stack meanwhile); as it yields, the page draws the
// newest frame when the display can show it, and passes its keys on through the functions
// exported below. The run is composed as the command's is: the chapters found in its frames, the
// seek gate and pacer that run the machine free to a moment (a link's, a chapter's), the key log
// that a seek back replays, and the reduced-motion filter before everything the visitor sees.
// When the program has ended the page keeps its last screen and offers to play again.

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/start.h"
#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/display/web/document_host.h"
#include "platform/host/display/web/page_clock.h"
#include "platform/host/display/web/page_display.h"
#include "platform/host/display/web/spoken_screen.h"
#include "platform/host/display/web/web_pacer.h"
#include "platform/host/motion/reduced_motion_filter.h"
#include "platform/host/run/launch.h"
#include "platform/host/run/launcher_options.h"
#include "platform/host/run/program_run.h"
#include "platform/host/seek/key_log.h"
#include "platform/host/seek/seek_gate.h"
#include "platform/host/seek/seek_pacer.h"
#include "platform/host/seek/seeking_host_link.h"
#include "platform/host/seek/seeking_run.h"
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
EM_JS(void, PageChaptersCleared, (), { Module.nocarrier.chaptersCleared(); });
EM_JS(void, PageChapterFound, (const char* name, double start_dots, double start_ms),
      { Module.nocarrier.chapterFound(UTF8ToString(name), start_dots, start_ms); });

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

// The chapters of the run as they begin, for the player bar's list of the visitor's own run.
class PageChapters final : public chapters::ChapterListener {
 public:
  void OnChapter(const chapters::Chapter& chapter) override {
    PageChapterFound(chapter.name.c_str(), static_cast<double>(chapter.start),
                     static_cast<double>(machine::ToMilliseconds(chapter.start)));
  }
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

// How a run plays: the page's choices, kept from run to run.
struct PageSettings {
  double speed = 1.0;
  bool reduce_motion = false;
  bool paused = false;
};

// One run of the program, from the machine's start: the pacer the page's clock keeps, around it
// the seek pacer, and the frames through the chapter finder and the seek gate to the
// reduced-motion filter, and through that to what the visitor sees and hears.
struct PageRun {
  PageRun(const PageSettings& settings, std::span<const chapters::ChapterPage> chapter_pages,
          std::vector<machine::HostKey> script, std::vector<std::uint64_t> holds_ms)
      : pacer(clock, settings.speed),
        chapters(chapter_pages),
        gate(chapters),
        seek_pacer(pacer, gate, chapters),
        machine(seek_pacer),
        holds(pacer, std::move(holds_ms)),
        typed_ahead(machine.keyboard_buffer()),
        dos(viewer, typed_ahead),
        host_link(dos, chapters, &gate),
        display(machine.keys(), {&PageFrameWaiting, &PageBeep}),
        spoken(&PageSpeak),
        log(script) {
    pacer.SetPaused(settings.paused);
    seek_pacer.Attach(machine.keys(), machine.halt());
    chapters.SetListener(&chapter_listener);
    machine.AddFrameSink(chapters);
    machine.AddFrameSink(gate);
    gate.AddSink(motion);
    motion.SetEnabled(settings.reduce_motion);
    motion.AddSink(holds);
    motion.AddSink(display);
    motion.AddSink(spoken);
    for (const machine::HostKey& key : script) machine.keys().Press(key);
    machine.keys().SetTakenObserver(&log);
  }

  seek::SeekingRun Seeking() { return {seek_pacer, gate, log, chapters, machine.keys(), machine.halt()}; }
  // Back to the machine's start, for a run from there (the page's chapters found again; the
  // frames through the filter from another moment).
  void Restart() {
    machine.Restart();
    motion.Restart();
    PageChaptersCleared();
  }

  BrowserClock clock;
  display::web::WebPacer pacer;
  PageChapters chapter_listener;
  chapters::ChapterFinder chapters;
  seek::SeekGate gate;
  seek::SeekPacer seek_pacer;
  machine::pc::Machine machine;
  motion::ReducedMotionFilter motion;
  Holds holds;
  PageViewer viewer;
  BiosTypedAhead typed_ahead;
  display::web::DocumentHost dos;
  seek::SeekingHostLink host_link;
  display::web::PageDisplay display;
  display::web::SpokenScreen spoken;
  seek::KeyLog log;
};

// The run the page sees; kept after the program ended, for its last screen and its chapters.
std::unique_ptr<PageRun> page_run;
// The program runs (not ended, or ended and waiting to play again).
bool program_running = false;

// A run the page's player bar asks for: the viewer's own or the demonstration, from a moment on.
struct RunChoice {
  bool demo = false;
  std::uint64_t start_ms = 0;
};
// Set by the page: the run going on halts, and the next one starts as chosen.
std::optional<RunChoice> next_run;
// Set by the page after the program ended: the run starts again and goes free to this time.
std::optional<machine::Dots> back_after_end;
// The halt of a run ended for the next one; not an exit code the page shows.
constexpr int kRestartHalt = 256;
PageSettings page_settings;

// The page's own option, split off from the launcher's: --hold TIME (any number).
bool TakeHolds(int argc, char** argv, std::vector<const char*>& rest, std::vector<std::uint64_t>& holds_ms) {
  rest.push_back(argc > 0 ? argv[0] : "nocarrier");
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--hold") {
      rest.push_back(argv[i]);
      continue;
    }
    std::uint64_t at_ms = 0;
    if (i + 1 >= argc || !run::ParseVirtualTime(argv[++i], at_ms)) return false;
    holds_ms.push_back(at_ms);
  }
  return true;
}

std::vector<machine::HostKey> Script(const std::vector<run::ScheduledKey>& keys) {
  std::vector<machine::HostKey> script;
  script.reserve(keys.size());
  for (const run::ScheduledKey& key : keys) script.push_back(run::HostKeyOf(key));
  return script;
}

// The program on the page's run, to its end or a halt: through every seek back the visitor
// asks for on the way.
int RunPage(run::ProgramMain program) {
  program_running = true;
  seek::SeekingRun seeking = page_run->Seeking();
  const int exit_code = seek::RunSeeking(
      seeking, [&] { return run::RunProgram(program); }, [] { page_run->Restart(); });
  page_run->machine.PublishFinalScreen();
  program_running = false;
  return exit_code;
}

}  // namespace

int LaunchPage(int argc, char** argv, run::ProgramMain program, std::span<const chapters::ChapterPage> chapter_pages) {
  std::vector<const char*> launcher_argv;
  std::vector<std::uint64_t> holds_ms;
  run::LauncherOptions options;
  std::string error;
  bool parsed = false;
  if (!TakeHolds(argc, argv, launcher_argv, holds_ms)) {
    error = "--hold wants a virtual time";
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
  page_settings.speed = options.speed;
  page_settings.reduce_motion = options.reduce_motion;

  // The first run is the address's (its keys and holds, a test's); a run played again is the same
  // kind as the one before, the viewer's own or the demonstration; the player bar chooses anew.
  RunChoice choice{options.demo, options.start_at_ms};
  const std::vector<run::ScheduledKey> no_keys;
  for (bool first = true;; first = false) {
    page_run.reset();
    PageChaptersCleared();
    const std::vector<machine::HostKey> script = Script(first ? options.keys : choice.demo ? demo.keys : no_keys);
    page_run = std::make_unique<PageRun>(page_settings, chapter_pages, script,
                                         first ? holds_ms : std::vector<std::uint64_t>{});
    // From the moment chosen on, as --start-at: the machine runs free there with the keys known.
    page_run->gate.SeekTo(machine::Milliseconds(choice.start_ms));
    AttachMachine(page_run->machine, page_run->host_link);
    int exit_code = RunPage(program);
    while (!next_run) {
      PageProgramEnded(exit_code);
      PageWaitForPlayAgain();
      if (!back_after_end) break;
      // A chapter of the run that ended: the same run, from its start free to it.
      seek::SeekingRun seeking = page_run->Seeking();
      seek::RestartAt(seeking, *back_after_end, [] { page_run->Restart(); });
      back_after_end.reset();
      exit_code = RunPage(program);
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

int Launch(int argc, char** argv, ProgramMain program, std::span<const chapters::ChapterPage> chapter_pages) {
  return display::web::LaunchPage(argc, argv, program, chapter_pages);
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
  page::page_settings.paused = paused != 0;
  if (page_run) page_run->pacer.SetPaused(paused != 0);
}
// The player bar's speeds; anything else is ignored.
EMSCRIPTEN_KEEPALIVE void nocarrier_set_speed(double speed) {
  if (!(speed >= 0.25 && speed <= 8)) return;
  page::page_settings.speed = speed;
  if (page_run) page_run->pacer.SetSpeed(speed);
}
// Reduced motion on or off, from the next frame on (and for the runs after).
EMSCRIPTEN_KEEPALIVE void nocarrier_set_reduce_motion(int reduce) {
  page::page_settings.reduce_motion = reduce != 0;
  if (page_run) page_run->motion.SetEnabled(reduce != 0);
}
// Ends the run going on (the page wakes the program) and starts the next one: the demonstration
// (demo 1) or the viewer's own, from `start_ms` of virtual time on (a link's: bounded as an
// option's); paused if the player bar is and `keep_paused` (a chapter chosen), else playing.
EMSCRIPTEN_KEEPALIVE void nocarrier_restart(int demo, double start_ms, int keep_paused) {
  const double bounded_ms =
      start_ms > 0 ? std::min(start_ms, static_cast<double>(platform::host::run::kLatestVirtualTimeMs)) : 0;
  page::next_run = page::RunChoice{demo != 0, static_cast<std::uint64_t>(bounded_ms)};
  if (keep_paused == 0) page::page_settings.paused = false;
  if (!page_run) return;
  page_run->machine.halt().Request(page::kRestartHalt);
  page_run->pacer.Wake();
}
// Back to a moment of this run at or before the frame shown last (a chapter of the visitor's
// own run, `start` in dots of virtual time), the player bar's pause kept: the run starts again
// and goes free there with the script's keys and the visitor's up to it. Any other time is
// ignored. Returns whether the seek was taken.
EMSCRIPTEN_KEEPALIVE int nocarrier_seek_back(double start) {
  if (!page_run || !(start >= 0)) return 0;
  const std::optional<platform::machine::Dots> shown = page_run->gate.shown();
  if (!shown || start > static_cast<double>(*shown)) return 0;
  const auto target = static_cast<platform::machine::Dots>(start);
  if (page::program_running) {
    page_run->seek_pacer.RequestBackTo(target);
    page_run->pacer.Wake();
  } else {
    page::back_after_end = target;
  }
  return 1;
}
// The keys the visitor typed in this run so far, each with the virtual time (dots) the machine
// took it at, as JSON: [[dots, keystroke, 1 for a break], ...].
EMSCRIPTEN_KEEPALIVE const char* nocarrier_typed_keys() {
  static std::string json;
  json = "[";
  if (page_run) {
    for (const platform::machine::HostKey& key : page_run->log.typed()) {
      if (json.size() > 1) json += ',';
      json +=
          '[' + std::to_string(key.due) + ',' + std::to_string(key.keystroke) + ',' + (key.is_break ? '1' : '0') + ']';
    }
  }
  json += ']';
  return json.c_str();
}

}  // extern "C"
