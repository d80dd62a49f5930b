#pragma once

// The real-time pacer as the viewer steers it: a speed the viewer sets (halved and doubled
// between 1/4 and 64), the clock held by the viewer as well as by the display (a terminal too
// small), and a wake that makes the program thread go on at once (a seek asked for) without
// halting it. The pacer that keeps real time is made afresh for a new speed and after a wake,
// on the program thread, anchored at the frame it is made for; nothing of the show is skipped.
// A display's work on the program thread (ProgramThreadWorker) goes to every pacer made.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/host/run/program_thread_work.h"
#include "platform/host/run/real_time_pacer.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"
#include "platform/machine/pacer_control.h"

namespace platform::host::controls {

inline constexpr double kSlowestSpeed = 0.25;
inline constexpr double kFastestSpeed = 64;

// Half or twice `speed`, kept between kSlowestSpeed and kFastestSpeed.
double HalvedSpeed(double speed);
double DoubledSpeed(double speed);

class ViewerPacer final : public machine::Pacer,
                          public machine::PacerControl,
                          public machine::KeyWaker,
                          public run::ProgramThreadWorker {
 public:
  // `frames_before_still_wait`: see RealTimePacer::SetFramesBeforeStillWait.
  ViewerPacer(double speed, bool cursor_blink_shown, int frames_before_still_wait = 0);

  // Program thread.
  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

  // Any thread.
  void SetPaused(bool paused) override;  // the display's hold
  void Interrupt() override;             // for a halt: for good
  void WakeForKey() override;
  void Wake();
  // The viewer's hold of the clock, on and off; returns whether it is held now.
  bool ToggleHold();
  bool held() const;
  void SetSpeed(double speed);
  double speed() const;
  void SetWork(run::ProgramThreadWork* work) override;
  void AskForWork() override;

 private:
  std::unique_ptr<run::RealTimePacer> MakePacer() const;  // with the lock held
  void Renew();                                           // with the lock held

  const bool cursor_blink_shown_;
  const int frames_before_still_wait_;
  mutable std::mutex mutex_;
  // Replaced only on the program thread, with the lock held; other threads use it with the lock.
  std::unique_ptr<run::RealTimePacer> pacer_;
  std::atomic<bool> renew_{false};
  double speed_;
  bool display_paused_ = false;
  bool held_ = false;
  bool halted_ = false;
  run::ProgramThreadWork* work_ = nullptr;
};

}  // namespace platform::host::controls
