#pragma once
// The native shell: one frameless GTK window with a WebKit view on the loopback page. GTK is
// single-threaded, so every operation is moved onto the main loop.

#include <functional>
#include <memory>
#include <string>

#include "boot/window_colour.h"
#include "host/host_service.h"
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

  // Creates the hidden window and its web view in `background`, so the web view's processes
  // start while the backend is still getting ready.
  void Prepare(boot::Rgba background);
  // Loads `url` into the web view; window events go to `hub` from now on.
  void Load(const std::string& url, PageHub& hub);
  // Runs the main loop until the window closes or SIGINT/SIGTERM arrives.
  void Run();

  const char* mode() const override { return "native"; }
  Status Window(const CallContext& ctx, WindowOp op) override;
  Status SetBackgroundColour(const CallContext& ctx, const std::array<double, 4>& rgba) override;
  Result<bool> IsMaximised(const CallContext& ctx) override;
  Result<std::string> FileDialog(const CallContext& ctx, bool save,
                                 const FileDialogOptions& options) override;
  Result<std::string> ReadClipboard(const CallContext& ctx) override;
  Status WriteClipboard(const CallContext& ctx, const std::string& text) override;

  struct State;
  using Answer = std::function<void(Result<Json>)>;
  using WindowWork = std::function<void(State&, const Answer&)>;

 private:
  // Runs `work` on the GTK main loop and waits for the answer it gives (once, maybe later).
  Result<Json> OnWindow(const CallContext& ctx, WindowWork work);

  std::unique_ptr<State> state_;
};

}  // namespace pellory
