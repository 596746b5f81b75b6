// The pages' background run on its own: one calculation on the thread pool at a time, a
// calculation told to stop through its flag when it is cancelled, replaced or left by its run,
// and no result handed back for a request that was replaced or cancelled.

#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

#include "ui/response/background_run.h"

namespace {

// The calculations of a test: how many run now, the most that ever ran at once, how many began,
// and a release that ends those that were not told to stop.
struct TWorkLog {
  std::atomic<int> Now{0};
  std::atomic<int> Most{0};
  std::atomic<int> Begun{0};
  std::atomic<bool> Release{false};
};

// A calculation that runs until it is told to stop (giving -1) or released (giving value).
std::function<int(const std::atomic<bool>&)> Work(const std::shared_ptr<TWorkLog>& log, int value) {
  return [log, value](const std::atomic<bool>& stop) {
    ++log->Begun;
    const int now = ++log->Now;
    int most = log->Most.load();
    while (now > most && !log->Most.compare_exchange_weak(most, now)) {
    }
    while (!stop.load() && !log->Release.load()) QThread::msleep(1);
    --log->Now;
    return stop.load() ? -1 : value;
  };
}

// A bound that only a calculation left running would miss: it ends only when it is told to.
constexpr int kReturnBoundMs = 5000;

}  // namespace

class TBackgroundRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Room for more calculations than the run may have, so that a second one would really run.
    QThreadPool::globalInstance()->setMaxThreadCount(8);
  }
  void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(kReturnBoundMs)); }

  // Starts while a calculation runs: it is told to stop, the newest start waits for it to
  // return, a start replaced meanwhile never runs, and only the newest result comes back.
  void oneCalculationAtATime() {
    auto log = std::make_shared<TWorkLog>();
    TBackgroundRun run;
    std::vector<int> results;
    const auto done = [&results](const int& result) { results.push_back(result); };
    run.Start<int>(Work(log, 1), done);
    QTRY_COMPARE(log->Now.load(), 1);
    run.Start<int>(Work(log, 2), done);
    run.Start<int>(Work(log, 3), done);
    QVERIFY(run.Running());
    QTRY_COMPARE(log->Begun.load(), 2);
    QTRY_COMPARE(log->Now.load(), 1);
    log->Release = true;
    QTRY_VERIFY(!run.Running());
    QCOMPARE(results, std::vector<int>{3});
    QCOMPARE(log->Most.load(), 1);
    QCOMPARE(log->Begun.load(), 2);
    QVERIFY(!run.Working());
  }

  // Cancelling tells the calculation to stop and hands nothing back; a start kept waiting for it
  // is dropped too. The run starts anew afterwards.
  void cancelStopsTheCalculation() {
    auto log = std::make_shared<TWorkLog>();
    TBackgroundRun run;
    std::vector<int> results;
    const auto done = [&results](const int& result) { results.push_back(result); };
    run.Start<int>(Work(log, 1), done);
    QTRY_COMPARE(log->Now.load(), 1);
    run.Start<int>(Work(log, 2), done);
    run.Cancel();
    QVERIFY(!run.Running());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kReturnBoundMs));
    QTRY_VERIFY(!run.Working());
    QCOMPARE(log->Begun.load(), 1);
    QVERIFY(results.empty());

    log->Release = true;
    run.Start<int>(Work(log, 4), done);
    QTRY_COMPARE(results, std::vector<int>{4});
  }

  // A start held back (the window tests' hook) is running and busy in time, yet on no thread
  // until released; one cancelled meanwhile never begins.
  void heldStartGoesOnRelease() {
    auto log = std::make_shared<TWorkLog>();
    log->Release = true;
    TBackgroundRun run;
    std::vector<int> results;
    const auto done = [&results](const int& result) { results.push_back(result); };
    bool busy = false;
    connect(&run, &TBackgroundRun::BusyChanged, this, [&busy](bool now) { busy = now; });
    run.SetHeld(true);
    run.Start<int>(Work(log, 1), done);
    QTRY_VERIFY(busy);
    QVERIFY(run.Running());
    QCOMPARE(log->Begun.load(), 0);
    run.Cancel();
    run.SetHeld(false);
    QTest::qWait(50);
    QCOMPARE(log->Begun.load(), 0);

    run.SetHeld(true);
    run.Start<int>(Work(log, 2), done);
    QTest::qWait(50);
    QCOMPARE(log->Begun.load(), 0);
    run.SetHeld(false);
    QTRY_COMPARE(results, std::vector<int>{2});
    QCOMPARE(run.MostAtOnce(), 1);
  }

  // A run destroyed (its window closed for good) tells its calculation to stop; the calculation
  // returns to nobody.
  void destroyingTheRunStopsTheCalculation() {
    auto log = std::make_shared<TWorkLog>();
    auto run = std::make_unique<TBackgroundRun>();
    bool handed = false;
    run->Start<int>(Work(log, 1), [&handed](const int&) { handed = true; });
    QTRY_COMPARE(log->Now.load(), 1);
    run.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kReturnBoundMs));
    QCoreApplication::processEvents();
    QVERIFY(!handed);
    QCOMPARE(log->Now.load(), 0);
  }
};

QTEST_MAIN(TBackgroundRunTest)
#include "test_background_run.moc"
