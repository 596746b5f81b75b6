#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Runs a page's calculation off the window's thread, one request at a time, and hands the result
// back on the window's thread. Every start is a new request: the result of an earlier one that
// is still running is thrown away when it arrives, so a late result never overwrites a newer
// one. Busy is told only for runs that last longer than kBusyDelayMs, so that quick runs do not
// flicker. Cancelling throws the result away too and asks the calculation to stop through the
// flag it is handed. At most one calculation runs at a time: a start while an earlier one is
// still on its way out asks that one to stop and begins only when it has returned.
class TBackgroundRun : public QObject {
  Q_OBJECT
  // For the window tests, which reach the run by its object name.
  Q_PROPERTY(bool working READ Working)
  Q_PROPERTY(int mostAtOnce READ MostAtOnce)
  Q_PROPERTY(bool held READ Held WRITE SetHeld)

 public:
  static constexpr int kBusyDelayMs = 100;

  explicit TBackgroundRun(QObject* parent = nullptr);
  ~TBackgroundRun() override;

  // Starts work(stop) on the thread pool, once the calculation before it has returned;
  // done(result) follows on this object's thread unless a newer Start or a Cancel came first.
  template <typename Result>
  void Start(std::function<Result(const std::atomic<bool>& stop)> work,
             std::function<void(const Result&)> done) {
    const std::uint64_t generation = Begin();
    std::shared_ptr<std::atomic<bool>> stop = stop_;
    std::shared_ptr<TWorkers> workers = workers_;
    Launch([this, generation, stop, workers, work = std::move(work),
            done = std::move(done)]() mutable {
      auto* watcher = new QFutureWatcher<Result>(this);
      connect(watcher, &QFutureWatcherBase::finished, this,
              [this, watcher, generation, done = std::move(done)] {
                watcher->deleteLater();
                Returned();
                if (generation != generation_) return;
                End();
                done(watcher->result());
              });
      watcher->setFuture(QtConcurrent::run([work = std::move(work), stop, workers] {
        const TWorkers::Entry entry(*workers);
        return work(*stop);
      }));
    });
  }

  // Throws the running request's result away and asks its calculation to stop.
  void Cancel();
  // A request is running (also before busy is told).
  bool Running() const { return running_; }
  // Counts the requests started so far.
  std::uint64_t Generation() const { return generation_; }
  // A calculation is on the thread pool, wanted or not (a cancelled one until it has returned).
  bool Working() const { return working_; }
  // The most calculations of this run that were ever on the thread pool at once, counted by the
  // calculations themselves (one, or none before the first).
  int MostAtOnce() const { return workers_->Most.load(); }
  // For the window tests: while held, a start waits as it would for a calculation still on its
  // way out (running, busy in time, cancelled as any), and goes to the thread pool on release.
  bool Held() const { return held_; }
  void SetHeld(bool held);

 signals:
  // A request has been running for kBusyDelayMs (true), or the busy one has ended (false).
  void BusyChanged(bool busy);

 private:
  std::uint64_t Begin();
  void End();
  // Puts the calculation on the thread pool now, or keeps it for when the one there returns (in
  // place of any kept before).
  void Launch(std::function<void()> launch);
  // The calculation on the thread pool has returned; the one kept, if any, goes next.
  void Returned();

  // The calculations on the thread pool now, counted where they run.
  struct TWorkers {
    std::atomic<int> Now{0};
    std::atomic<int> Most{0};
    class Entry {
     public:
      explicit Entry(TWorkers& workers) : workers_(workers) {
        const int now = ++workers_.Now;
        int most = workers_.Most.load();
        while (now > most && !workers_.Most.compare_exchange_weak(most, now)) {
        }
      }
      ~Entry() { --workers_.Now; }
      Entry(const Entry&) = delete;
      Entry& operator=(const Entry&) = delete;

     private:
      TWorkers& workers_;
    };
  };

  std::uint64_t generation_ = 0;
  bool running_ = false;
  bool working_ = false;
  std::function<void()> next_;
  bool held_ = false;
  bool busy_ = false;
  std::shared_ptr<std::atomic<bool>> stop_;
  // Shared with the calculations, which may outlive the run.
  std::shared_ptr<TWorkers> workers_ = std::make_shared<TWorkers>();
  QTimer busyTimer_;
};
