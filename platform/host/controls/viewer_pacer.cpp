#include "platform/host/controls/viewer_pacer.h"

#include <algorithm>

namespace platform::host::controls {

double HalvedSpeed(double speed) { return std::clamp(speed / 2, kSlowestSpeed, kFastestSpeed); }
double DoubledSpeed(double speed) { return std::clamp(speed * 2, kSlowestSpeed, kFastestSpeed); }

ViewerPacer::ViewerPacer(double speed, bool cursor_blink_shown, int frames_before_still_wait)
    : cursor_blink_shown_(cursor_blink_shown), frames_before_still_wait_(frames_before_still_wait), speed_(speed) {
  pacer_ = MakePacer();
}

std::unique_ptr<run::RealTimePacer> ViewerPacer::MakePacer() const {
  auto pacer = std::make_unique<run::RealTimePacer>(speed_);
  pacer->SetCursorBlinkShown(cursor_blink_shown_);
  pacer->SetFramesBeforeStillWait(frames_before_still_wait_);
  if (display_paused_ || held_) pacer->SetPaused(true);
  if (halted_) pacer->Interrupt();
  pacer->SetWork(work_);
  return pacer;
}

void ViewerPacer::Renew() {
  if (halted_) return;
  renew_.store(true);
  // Out of any sleep: the program thread comes to its next frame and makes the new pacer there.
  pacer_->Interrupt();
}

void ViewerPacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  if (renew_.exchange(false)) {
    std::lock_guard lock(mutex_);
    pacer_ = MakePacer();
    // Work asked of the pacer that was is the new one's.
    if (work_ != nullptr) pacer_->AskForWork();
  }
  pacer_->BeforePublish(time, outlook);
}

void ViewerPacer::Reanchor(machine::Dots time) { pacer_->Reanchor(time); }

void ViewerPacer::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  display_paused_ = paused;
  pacer_->SetPaused(display_paused_ || held_);
}

void ViewerPacer::Interrupt() {
  std::lock_guard lock(mutex_);
  halted_ = true;
  pacer_->Interrupt();
}

void ViewerPacer::WakeForKey() {
  std::lock_guard lock(mutex_);
  pacer_->WakeForKey();
}

void ViewerPacer::Wake() {
  std::lock_guard lock(mutex_);
  Renew();
}

bool ViewerPacer::ToggleHold() {
  std::lock_guard lock(mutex_);
  held_ = !held_;
  pacer_->SetPaused(display_paused_ || held_);
  return held_;
}

bool ViewerPacer::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void ViewerPacer::SetSpeed(double speed) {
  std::lock_guard lock(mutex_);
  speed_ = speed;
  Renew();
}

double ViewerPacer::speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

void ViewerPacer::SetWork(run::ProgramThreadWork* work) {
  std::lock_guard lock(mutex_);
  work_ = work;
  pacer_->SetWork(work);
}

void ViewerPacer::AskForWork() {
  std::lock_guard lock(mutex_);
  pacer_->AskForWork();
}

}  // namespace platform::host::controls
