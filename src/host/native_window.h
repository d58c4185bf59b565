#pragma once
// The native shell: one frameless GTK window with a WebKit view on the loopback page. GTK is
// single-threaded, so every operation is moved onto the main loop.

#include <memory>
#include <string>

#include "boot/window_colour.h"
#include "host/host_shell.h"
#include "host/page_hub.h"

namespace pellory {

class NativeWindow : public HostShell {
 public:
  // False when no display can be opened; the caller then falls back to browser mode.
  static bool InitToolkit();

  NativeWindow();
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Creates the hidden window on `url`; window events go to `hub`.
  void Create(const std::string& url, boot::Rgba background, PageHub& hub);
  // Runs the main loop until the window closes or SIGINT/SIGTERM arrives.
  void Run();

  void Handle(HostRequest request, Reply reply) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pellory
