// SIGTERM and SIGHUP end the session like a log-off: through a self-pipe the
// loop learns of the signal and sends WM_QUERYENDSESSION and WM_ENDSESSION to
// every top-level window, so open work is closed properly.
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/ui/input_queue.h"
#include "platform/ui/ui_internal.h"

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  char c = 1;
  ssize_t n = write(g_pipe[1], &c, 1);
  (void)n;
}

}  // namespace

void SessionSignalsInstall() {
  if (g_pipe[0] >= 0) return;
  if (pipe(g_pipe) != 0) return;
  for (int fd : g_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  auto* n = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [] {
    char buf[16];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    SessionEndRequest();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}
