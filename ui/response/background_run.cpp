/*
 * Keeps TBackgroundRun's bookkeeping on the window's thread: Begin and End mark a request, while
 * Launch, Returned and SetHeld let at most one calculation onto the thread pool, with the latest
 * waiting start kept in next_. Cancel raises the generation so the late result is dropped.
 */
#include "ui/response/background_run.h"

TBackgroundRun::TBackgroundRun(QObject* parent) : QObject(parent) {
  busyTimer_.setSingleShot(true);
  busyTimer_.setInterval(kBusyDelayMs);
  connect(&busyTimer_, &QTimer::timeout, this, [this] {
    // A request that ended before the delay never reports busy.
    if (!running_ || busy_) return;
    busy_ = true;
    emit BusyChanged(true);
  });
}

TBackgroundRun::~TBackgroundRun() {
  // A calculation still running has nobody to hand its result to.
  if (stop_) stop_->store(true);
}

std::uint64_t TBackgroundRun::Begin() {
  if (stop_) stop_->store(true);
  stop_ = std::make_shared<std::atomic<bool>>(false);
  running_ = true;
  if (!busy_) busyTimer_.start();
  return ++generation_;
}

void TBackgroundRun::End() {
  running_ = false;
  busyTimer_.stop();
  if (busy_) {
    busy_ = false;
    emit BusyChanged(false);
  }
}

void TBackgroundRun::Launch(std::function<void()> launch) {
  if (working_ || held_) {
    next_ = std::move(launch);
    return;
  }
  working_ = true;
  launch();
}

void TBackgroundRun::Returned() {
  working_ = false;
  if (!next_ || held_) return;
  std::function<void()> launch = std::move(next_);
  next_ = nullptr;
  working_ = true;
  launch();
}

void TBackgroundRun::SetHeld(bool held) {
  held_ = held;
  if (!held_ && !working_ && next_) {
    std::function<void()> launch = std::move(next_);
    next_ = nullptr;
    working_ = true;
    launch();
  }
}

void TBackgroundRun::Cancel() {
  // A start kept for later is dropped with the request it served.
  next_ = nullptr;
  if (!running_) return;
  if (stop_) stop_->store(true);
  // The finished handler compares its captured generation with generation_, so raising it here
  // makes that handler drop the result.
  ++generation_;
  End();
}
