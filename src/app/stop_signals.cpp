#include "app/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace pellory {
namespace {

// Read by the handler, which may run in any thread; set before the handler is installed.
volatile sig_atomic_t g_wake_fd = -1;

void WakeWaiter(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &byte, 1);
  errno = saved;
}

void SetStopHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

StopSignalWaiter::StopSignalWaiter() {
  int fds[2];
  // Non-blocking writes: a second signal with the pipe full is simply not written again.
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    read_end_.reset(fds[0]);
    write_end_.reset(fds[1]);
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    g_wake_fd = fds[1];
    SetStopHandler(WakeWaiter);
  }
}

StopSignalWaiter::~StopSignalWaiter() {
  // Ignored rather than back to the default: the process is ending already, and the handler
  // must not write to a closed descriptor.
  if (write_end_.valid()) {
    SetStopHandler(SIG_IGN);
    g_wake_fd = -1;
  }
}

void StopSignalWaiter::Wait(const sigset_t& stop_signals) {
  if (!read_end_.valid()) {
    int signal = 0;
    sigwait(&stop_signals, &signal);  // no pipe: the blocked signals are the best there is
    return;
  }
  // A signal held pending while blocked here runs the handler as soon as it is unblocked.
  pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
  char byte = 0;
  while (::read(read_end_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
}

}  // namespace pellory
