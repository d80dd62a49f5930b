#include "platform/host/run/launch.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "nocarrier_version.h"
#include "platform/dos/start.h"
#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/child/program_files.h"
#include "platform/host/command/dos_host.h"
#include "platform/host/command/host_signals.h"
#include "platform/host/controls/frame_keeper.h"
#include "platform/host/controls/live_recording.h"
#include "platform/host/controls/viewer_controls.h"
#include "platform/host/controls/viewer_pacer.h"
#include "platform/host/display/headless/headless_back_end.h"
#include "platform/host/display/plain_text/plain_text_back_end.h"
#include "platform/host/display/terminal/terminal_back_end.h"
#include "platform/host/display/window/window_back_end.h"
#include "platform/host/kiosk/call_limits.h"
#include "platform/host/kiosk/caller_environment.h"
#include "platform/host/motion/reduced_motion_filter.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/record/recording_format.h"
#include "platform/host/record/recording_session.h"
#include "platform/host/record/screenshot_writer.h"
#include "platform/host/run/demo_script.h"
#include "platform/host/run/launcher_options.h"
#include "platform/host/run/output_names.h"
#include "platform/host/run/program_run.h"
#include "platform/host/run/program_thread_work.h"
#include "platform/host/seek/key_log.h"
#include "platform/host/seek/seek_gate.h"
#include "platform/host/seek/seek_pacer.h"
#include "platform/host/seek/seeking_host_link.h"
#include "platform/host/seek/seeking_run.h"
#include "platform/host/viewer/document_viewer.h"
#include "platform/machine/exit_codes.h"
#include "platform/machine/host_port.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/pc/vga_crtc.h"

namespace platform::host::command {

namespace {

// Ends a run at a chosen virtual time.
class StopAt final : public machine::FrameSink {
 public:
  StopAt(machine::HaltRequest& halt, std::uint64_t at_ms) : halt_(halt), at_(machine::Milliseconds(at_ms)) {}
  void OnFrame(const machine::Frame& frame) override {
    if (frame.start_time >= at_) halt_.Request(machine::kNormalExitCode);
  }

 private:
  machine::HaltRequest& halt_;
  machine::Dots at_;
};

// A chosen --fps as an exact fraction, to a thousandth of a frame a second.
record::FrameRate VideoRate(double fps) {
  if (fps == 0) return record::kNativeFrameRate;
  const auto thousandths = static_cast<std::uint64_t>(std::llround(fps * 1000));
  const std::uint64_t common = std::gcd(thousandths, std::uint64_t{1000});
  return {thousandths / common, 1000 / common};
}

// The recording a run asks for, or null with the reason on standard error.
std::unique_ptr<record::RecordingSession> StartRecording(const run::LauncherOptions& options,
                                                         machine::HaltRequest& halt) {
  record::RecordingSettings settings;
  settings.video_rate = VideoRate(options.record_fps);
  settings.halt = &halt;
  std::string error;
  std::unique_ptr<record::Recorder> recorder = record::OpenRecorder(options.record_path, settings, error);
  if (!recorder) {
    std::fprintf(stderr, "nocarrier: %s\n", error.c_str());
    return nullptr;
  }
  record::RecordingPlan plan;
  plan.from = machine::Milliseconds(options.record_from_ms);
  if (options.record_to_ms) plan.to = machine::Milliseconds(options.record_to_ms);
  if (options.demo && options.keys.size() == run::DemoKeys().size())
    plan.program_end = machine::Milliseconds(run::DemoLastKeyMs());
  return std::make_unique<record::RecordingSession>(std::move(recorder), options.record_path, halt, plan,
                                                    isatty(STDERR_FILENO) ? stderr : nullptr);
}

std::unique_ptr<display::BackEnd> MakeBackEnd(const run::LauncherOptions& options, run::ProgramThreadWorker& pacer) {
  switch (options.display) {
    // NOLINTNEXTLINE(bugprone-branch-clone): clang-tidy 14 takes the two different calls for clones.
    case run::Display::kWindow: return display::window::MakeWindowBackEnd(!options.mute);
    case run::Display::kHeadless: return display::headless::MakeHeadlessBackEnd();
    case run::Display::kText: return display::plain_text::MakePlainTextBackEnd(!options.mute);
    case run::Display::kTerminal: break;
  }
  display::terminal::CallerSettings caller;
  caller.caller = options.kiosk;
  caller.stall_limit = std::chrono::milliseconds(options.stall_limit_ms);
  // The terminal's frames are drawn on the program thread; the pacer does its work between them.
  return display::terminal::MakeTerminalBackEnd(!options.mute, options.graphics, pacer, caller);
}

// The emulated PC lent to the built-in viewer while the program waits for it in EXEC: its screen
// writes, cursor and key reads are accesses of the machine, as a DOS child's are.
class MachineChildPc final : public viewer::ChildPc {
 public:
  explicit MachineChildPc(machine::pc::Machine& pc) : pc_(pc) {}
  void WriteScreen(const std::uint8_t* text) override { pc_.WriteTextMemory(0, text, machine::kTextPageBytes); }
  void HideCursor(bool hidden) override {
    pc_.Out(machine::pc::kCrtcAddressPort, machine::pc::kCrtcCursorStart);
    if (hidden) cursor_start_ = pc_.In(machine::pc::kCrtcDataPort);
    pc_.Out(machine::pc::kCrtcDataPort, hidden ? cursor_start_ | machine::pc::kCursorStartDisable : cursor_start_);
  }
  std::uint16_t ReadKey() override { return pc_.keyboard_bios().ReadKey(); }

 private:
  machine::pc::Machine& pc_;
  std::uint8_t cursor_start_ = 0;  // CRTC 0Ah as it was before the cursor was hidden
};

// Where the built-in viewer looks for a document: as the command interpreter does, except for a
// caller, who gets the installed documents whatever the working folder or the environment holds.
viewer::DocumentPlaces ViewerPlaces(const run::LauncherOptions& options) {
  viewer::DocumentPlaces places;
  std::error_code no_folder;
  if (!options.kiosk) places.working = std::filesystem::current_path(no_folder);
  places.documents = child::DocumentsFolderFor(child::DefaultInterpreter(),
                                               options.kiosk ? nullptr : std::getenv("NOCARRIER_DOCUMENTS"));
  return places;
}

}  // namespace

int LaunchCommand(int argc, char** argv, run::ProgramMain program,
                  std::span<const chapters::ChapterPage> chapter_pages) {
  run::LauncherOptions options;
  std::string error;
  if (!run::ParseLauncherOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "nocarrier: %s\nTry 'nocarrier --help'.\n", error.c_str());
    return machine::kUsageExitCode;
  }
  if (options.help || options.version) {
    if (options.help) {
      std::fputs(run::kLauncherUsage, stdout);
    } else {
      std::printf("nocarrier %s\n", NOCARRIER_VERSION);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "nocarrier: cannot write the %s: %s\n", options.help ? "help" : "version",
                   std::strerror(errno));
      return machine::kOutputFailedExitCode;
    }
    return machine::kNormalExitCode;
  }
  if (!record::CheckScreenshotPaths(options.screenshots, error)) {
    std::fprintf(stderr, "nocarrier: %s\n", error.c_str());
    return machine::kOutputFailedExitCode;
  }
  const bool recording = !options.record_path.empty();
  if (recording && !options.record_to_ms && !options.stop_at_ms && options.keys.empty() &&
      options.screenshots.empty()) {
    std::fprintf(stderr,
                 "nocarrier: nothing would end this recording (the show waits for keys);\n"
                 "add --demo, --key or --to\n");
    return machine::kUsageExitCode;
  }
  // Screenshots and recorded pictures are drawn with the VGA font: without it they cannot be
  // had, so say so before the run.
  const bool draws_pictures =
      !options.screenshots.empty() ||
      (recording && run::DrawsPictures(run::FormatOfPath(options.record_path).value_or(run::RecordingFormat::kCast)));
  if (draws_pictures) {
    try {
      picture::SharedVgaFont();
    } catch (const picture::FontUnavailable& missing) {
      std::fprintf(stderr, "nocarrier: %s needs the VGA font: %s\n",
                   options.screenshots.empty() ? "--record" : "--screenshot-at", missing.what());
      return machine::kOutputFailedExitCode;
    }
  }
  if (options.kiosk) {
    // A stranger's: nothing of the environment but the terminal's description counts, and no
    // process of the same user may look into this one (ssh callers share one user).
    kiosk::KeepOnlyCallerEnvironment();
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  }
  if (options.display == run::Display::kTerminal && (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO))) {
    std::fprintf(stderr, "nocarrier: needs a terminal to play in; use --window, or --headless for none\n");
    return machine::kUsageExitCode;
  }

  // DOS always had a command interpreter named; the one that came with this program stands in.
  // (A caller's never runs: the viewer answers for it.)
  if (const char* named = std::getenv("COMSPEC"); named == nullptr || *named == '\0' || options.kiosk) {
    const auto interpreter = child::DefaultInterpreter();
    if (!interpreter.empty()) setenv("COMSPEC", interpreter.c_str(), 1);
  }

  // Headless runs go as fast as the host can, unless a speed was asked for.
  const bool real_time = options.display != run::Display::kHeadless || options.speed_given;
  // The window draws the cursor's blink; a terminal blinks its own cursor. Reduced motion shows
  // a screen once its colours have held still for a few frames, so those frames of a wait for
  // a key must come, not one sleep until the key.
  controls::ViewerPacer viewer_pacer(options.speed, options.display == run::Display::kWindow,
                                     options.reduce_motion ? motion::kStillFramesToSettle + 1 : 0);
  machine::FreeRunningPacer free_running_pacer;
  machine::Pacer& pacer = real_time ? static_cast<machine::Pacer&>(viewer_pacer) : free_running_pacer;
  // The chapters, from the program's own frames, and the seeks: while a seek holds the frames
  // back from everything behind its gate, the machine runs free.
  chapters::ChapterFinder chapter_finder(chapter_pages);
  seek::SeekGate seek_gate(chapter_finder);
  seek::SeekPacer seek_pacer(pacer, seek_gate, chapter_finder);

  auto pc = std::make_unique<machine::pc::Machine>(seek_pacer);
  seek_pacer.Attach(pc->keys(), pc->halt());
  auto frames = std::make_unique<machine::LatestFrameSlot>();
  machine::ProgramEnd program_end;
  machine::HostPort port{*frames, pc->keys(), pc->halt(), real_time ? &viewer_pacer : nullptr, program_end};
  // First of all threads: every thread started after it, the back end's own too (SDL starts
  // some), inherits the blocked signals, so none of them can be killed by one.
  HostSignals signals(port);

  // The chapters first: every later sink may be told of a chapter before its first frame.
  pc->AddFrameSink(chapter_finder);
  pc->AddFrameSink(seek_gate);
  if (options.start_at_ms) seek_gate.SeekTo(machine::Milliseconds(options.start_at_ms));
  // With reduced motion every display, screenshot and recording sees the frames through it.
  std::unique_ptr<motion::ReducedMotionFilter> motion_filter;
  if (options.reduce_motion) {
    motion_filter = std::make_unique<motion::ReducedMotionFilter>();
    seek_gate.AddSink(*motion_filter);
  }
  auto add_frame_sink = [&](machine::FrameSink& sink) {
    if (motion_filter) {
      motion_filter->AddSink(sink);
    } else {
      seek_gate.AddSink(sink);
    }
  };
  add_frame_sink(*frames);
  // The screen as it shows, for the screenshot key, and the recording key's recording of it.
  const bool host_controls = real_time && options.host_controls;
  controls::FrameKeeper screen;
  controls::LiveRecording live_recording(screen);
  if (host_controls && options.file_hotkeys) {
    add_frame_sink(screen);
    add_frame_sink(live_recording);
  }
  // A program asleep in a wait for a key wakes when one is pressed.
  if (real_time) pc->keys().SetWaker(&viewer_pacer);
  std::unique_ptr<record::ScreenshotWriter> screenshots;
  if (!options.screenshots.empty()) {
    screenshots = std::make_unique<record::ScreenshotWriter>(pc->halt(), options.screenshots);
    add_frame_sink(*screenshots);
  }
  std::unique_ptr<StopAt> stop;
  if (options.stop_at_ms) {
    stop = std::make_unique<StopAt>(pc->halt(), options.stop_at_ms);
    add_frame_sink(*stop);
  }
  std::unique_ptr<record::RecordingSession> recording_session;
  if (recording) {
    // A file grown past the size limit then fails its write, as a full disk does, and the
    // recording ends with the reason instead of the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    recording_session = StartRecording(options, pc->halt());
    if (!recording_session) return machine::kOutputFailedExitCode;
    add_frame_sink(*recording_session);
    chapter_finder.SetListener(recording_session.get());
  }
  // The script's keys, and the log of the viewer's that a seek back plays again.
  std::vector<machine::HostKey> script;
  for (const run::ScheduledKey& key : options.keys) {
    script.push_back(run::HostKeyOf(key));
    pc->keys().Press(script.back());
  }
  seek::KeyLog key_log(script);
  pc->keys().SetTakenObserver(&key_log);

  std::unique_ptr<display::BackEnd> back_end = MakeBackEnd(options, viewer_pacer);
  const controls::Captures captures{screen, live_recording,
                                    options.display == run::Display::kWindow ? ".webp" : ".cast"};
  controls::ViewerControls viewer_controls(viewer_pacer, seek_pacer, options.file_hotkeys ? &captures : nullptr);
  if (host_controls) back_end->SetHostControls(&viewer_controls);
  if (!back_end->Open()) return back_end->OpenFailureExitCode();
  // Headless there is no terminal to lend a child, and a caller gets no program: the built-in
  // viewer shows the documents on the PC's own screen.
  MachineChildPc child_pc(*pc);
  viewer::DocumentViewer document_viewer(child_pc, ViewerPlaces(options));
  const bool viewer_only = options.kiosk || options.display == run::Display::kHeadless;
  DosHost dos_host(*back_end, viewer_only ? &document_viewer : nullptr);
  seek::SeekingHostLink host_link(dos_host, chapter_finder, &seek_gate);
  dos::AttachMachine(*pc, host_link);
  std::optional<kiosk::CallLimits> limits;
  if (options.kiosk) {
    limits.emplace(port, std::chrono::milliseconds(options.idle_limit_ms),
                   std::chrono::milliseconds(options.call_limit_ms));
  }

  int exit_code = machine::kNormalExitCode;
  std::thread program_thread([&] {
    pthread_setname_np(pthread_self(), "program");
    seek::SeekingRun seeking{seek_pacer, seek_gate, key_log, chapter_finder, pc->keys(), pc->halt()};
    exit_code = seek::RunSeeking(
        seeking, [&] { return run::RunProgram(program); }, [&] { pc->Restart(); });
    pc->PublishFinalScreen();
    program_end.Signal();
    frames->WakeReader();  // a back end asleep until the next frame learns of the end
  });

  back_end->Run(port);
  // A program that ended by itself (no halt was asked for) leaves its last screen to be seen.
  if (program_end.ended() && port.halt.code() == machine::HaltRequest::kNone) back_end->HoldLastScreen(port);
  // A back end returns early only when its display went away; the program is halted then, with
  // a break. Halted it is in any case: the last bytes for a terminal that does not read are
  // given up after a while, as a halted run's are. A break from here on (a signal while a
  // recording is finished) still stands out.
  if (!program_end.ended()) {
    port.RequestHalt(machine::kBreakExitCode);
  } else if (port.halt.code() == machine::HaltRequest::kNone) {
    port.RequestHalt(machine::kNormalExitCode);
  }
  program_thread.join();
  live_recording.Stop();
  const bool hung_up = limits && limits->hung_up();
  limits.reset();
  back_end->Close();
  // What the screenshot and recording keys wrote, said once the display is given back.
  for (const std::string& note : viewer_controls.TakeNotes()) std::fprintf(stderr, "nocarrier: %s\n", note.c_str());
  if (hung_up) kiosk::SayHangUp(STDOUT_FILENO);
  if (recording_session) {
    // A break or a failure of the machine discards the recording; any other end completes it,
    // unless a break comes while it is being finished.
    const bool complete = exit_code != machine::kBreakExitCode && exit_code != machine::kMachineFailureExitCode;
    if (!recording_session->Finish(complete)) return machine::kOutputFailedExitCode;
    const bool broken = port.halt.code() == machine::kBreakExitCode;
    if (!complete || broken) {
      std::fprintf(stderr, "nocarrier: recording stopped, %s not written\n", options.record_path.c_str());
    }
    if (broken) return machine::kBreakExitCode;
  }
  return exit_code;
}

}  // namespace platform::host::command

namespace platform::host::run {

int Launch(int argc, char** argv, ProgramMain program, std::span<const chapters::ChapterPage> chapter_pages) {
  return command::LaunchCommand(argc, argv, program, chapter_pages);
}

}  // namespace platform::host::run
