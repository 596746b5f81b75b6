// Measures a window program's start-up from outside, so the program needs no hook of its own:
//
//   startup_watch PROGRAM [ARGS...]
//
// Starts PROGRAM on the X display of $DISPLAY (a private Xvfb, with no other clients drawing) and
// prints one line: milliseconds from the start of the process to its first top-level window
// being mapped, to the first drawing into that window (the first painted window), and the
// process's peak resident memory in KiB. Every new top-level window gets a DAMAGE object the
// moment the server announces it, before the program can map or paint it, so the first damage
// report is the program's first paint. After the paint the program is given a short time to
// settle, then ended; the peak memory comes from the kernel's accounting of the ended child.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int kSettleMs = 500;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Waits until the display has an event or the deadline passes; false on timeout.
bool WaitForEvent(Display* display, double deadline) {
  while (XPending(display) == 0) {
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
  return true;
}

int Fail(const char* message, pid_t child) {
  std::fprintf(stderr, "startup_watch: %s\n", message);
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_watch PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display", 0);
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError))
    return Fail("the display has no DAMAGE extension", 0);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  pid_t child = 0;
  const double start = NowMs();
  if (posix_spawn(&child, argv[1], nullptr, nullptr, &argv[1], environ) != 0)
    return Fail("cannot start the program", 0);

  const double deadline = start + kTimeoutMs;
  double mapped = -1;
  double painted = -1;
  while (painted < 0) {
    if (!WaitForEvent(display, deadline)) return Fail("no window was painted in time", child);
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
        !event.xcreatewindow.override_redirect) {
      XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
      XFlush(display);
    } else if (event.type == MapNotify && event.xmap.event == root && mapped < 0) {
      mapped = NowMs() - start;
    } else if (event.type == damageEvent + XDamageNotify) {
      painted = NowMs() - start;
    }
  }

  usleep(kSettleMs * 1000);
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return Fail("lost the program", 0);
  XCloseDisplay(display);
  std::printf("%.1f %.1f %ld\n", mapped, painted, usage.ru_maxrss);
  return 0;
}
