#pragma once
// SIGINT and SIGTERM for a process without a toolkit main loop. Our own threads block them, but
// libraries start threads of their own before main (JavaScriptCore does), where they are not
// blocked: a signal landing there would end the process at once with the default action. So a
// handler catches them in whichever thread they land, and one thread waits for it.

#include <csignal>

#include "util/owned_fd.h"

namespace pellory {

// Blocks SIGINT/SIGTERM in this thread and every thread started after this call.
sigset_t BlockStopSignals();

class StopSignalWaiter {
 public:
  // Installs the handler; from here on a stop signal no longer ends the process by itself.
  StopSignalWaiter();
  ~StopSignalWaiter();
  StopSignalWaiter(const StopSignalWaiter&) = delete;
  StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

  // Returns once SIGINT or SIGTERM arrived (also one that arrived before the call).
  void Wait(const sigset_t& stop_signals);

 private:
  OwnedFd read_end_;
  OwnedFd write_end_;
};

}  // namespace pellory
