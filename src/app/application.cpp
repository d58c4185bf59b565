#include "app/application.h"

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "app/background_tasks.h"
#include "app/options.h"
#include "app/services.h"
#include "boot/data_dir.h"
#include "boot/window_colour.h"
#include "host/browser_shell.h"
#include "host/launch_page.h"
#include "host/native_window.h"
#include "host/server.h"
#include "util/desktop_open.h"
#include "util/json_text.h"
#include "util/log.h"
#include "util/session_bus.h"
#include "util/startup_trace.h"

namespace pellory {
namespace {

void PrintMethods(const MethodTable& table) {
  for (const auto& [id, method] : table.all()) {
    std::cout << Json{{"name", method.name}, {"id", id}, {"args", method.arg_count}}.dump() << "\n";
  }
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The usual soft limit (1,024) is low for a process whose descriptors any local program can make
// it spend (connections to the loopback server); the hard limit is what the system allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Blocks SIGINT/SIGTERM in this thread and every thread started after this call, so they reach
// the one thread that waits for them instead of interrupting the others.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// Once the process is told to end, running calls are cancelled and joined and the services
// close. A call stuck in a system call must not keep the process alive: after the grace time
// the process exits without waiting for it.
class ExitDeadline {
 public:
  static constexpr auto kGrace = std::chrono::seconds(2);

  ExitDeadline() : watcher_([this] { Watch(); }) {}
  ~ExitDeadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }
  ExitDeadline(const ExitDeadline&) = delete;
  ExitDeadline& operator=(const ExitDeadline&) = delete;

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, kGrace, [this] { return done_; })) return;
    LogLine("calls still running at exit; ending without them");
    std::_Exit(0);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread watcher_;  // last: starts once the rest is ready
};

}  // namespace

int RunApplication(int argc, char** argv, const ExtraRegistration& extra) {
  TraceStartup("entry");
  auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << options.error().message << "\n" << UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }

  // Both change state that threads inherit or read, so they come before the first thread.
  PreventSessionBusAutolaunch();
  RaiseDescriptorLimit();
  sigset_t stop_signals = BlockStopSignals();

  // Declared first so that it is destroyed last: it bounds the whole shutdown below.
  std::optional<ExitDeadline> exit_deadline;
  // Browser mode's wait for SIGINT/SIGTERM. Libraries start threads of their own before main
  // (JavaScriptCore does) where the signals are not blocked, and one landing there would end the
  // process at once; Asio's handler catches it in whichever thread it lands. The native window's
  // main loop has its own.
  boost::asio::io_context stop_io;
  std::optional<boost::asio::signal_set> stop_requests;
  // The data directory and the store are made on their own thread while the toolkit starts
  // and the web view launches its processes: neither waits for the other.
  auto building = std::async(std::launch::async, [] {
    auto built = BuildServices();
    TraceStartup("services ready");
    return built;
  });
  bool native =
      !options->list_methods && !options->browser && HasDisplay() && NativeWindow::InitToolkit();
  std::unique_ptr<HostShell> shell;
  NativeWindow* window = nullptr;
  std::shared_ptr<LaunchPage> launch_page;
  if (native) {
    TraceStartup("toolkit ready");
    // The main loop takes SIGINT/SIGTERM through its own handlers.
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
    auto made = std::make_unique<NativeWindow>();
    window = made.get();
    window->Prepare(boot::WindowBackgroundColour());
    shell = std::move(made);
  } else {
    stop_requests.emplace(stop_io, SIGINT, SIGTERM);
    shell = std::make_unique<BrowserShell>();
  }
  auto services = building.get();
  HostService host(*shell);
  MethodTable methods;
  RegisterServices(methods, *services);
  RegisterHostService(methods, &host);
  if (extra) extra(methods);
  if (options->list_methods) {
    PrintMethods(methods);
    return 0;
  }

  Server server(methods);
  if (Status started = server.Start(options->port); !started) {
    LogLine(started.error().message);
    return 1;
  }
  TraceStartup("server listening");
  services->relay.Attach(&server.hub());

  if (native) window->Load(server.PageUrl(), server.hub());
  services->update.ServiceStartup();
  BackgroundTasks tasks(server.hub(), services->events);

  if (native) {
    window->Run();
  } else {
    // The browser gets a private file that forwards to the address, never the address itself:
    // a program's arguments are readable by every local user, the token would go to the first.
    if (options->open_browser) {
      auto written = LaunchPage::Write(server.PageUrl(), std::getenv("XDG_RUNTIME_DIR"),
                                       boot::ResolveDataDir());
      if (written) {
        launch_page = *written;
        server.OnTokenTraded([page = launch_page] { page->Remove(); });
      } else {
        LogLine(fmt::format("cannot write the launch page: {}", written.error().message));
      }
    }
    // The address on a line of its own: scripts and tests read it from here.
    std::cout << server.PageUrl() << std::endl;
    if (launch_page) {
      if (Status opened = OpenWithDesktop(launch_page->path().string()); !opened) {
        LogLine(fmt::format("open the address above in a browser ({})", opened.error().message));
      }
    }
    stop_requests->async_wait([](const boost::system::error_code&, int) {});
    // A signal held while blocked here is caught as soon as it is unblocked.
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
    stop_io.run();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    if (launch_page) launch_page->Remove();  // before the deadline could skip destructors
  }
  exit_deadline.emplace();
  services->relay.Attach(nullptr);
  server.Stop();
  return 0;
}

}  // namespace pellory
