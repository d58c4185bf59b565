#pragma once
// The window side of the page as bound methods of "HostService": window operations, file
// dialogs, clipboard and opening addresses. The native window and browser mode each implement
// HostShell; the page reaches either through the same call path as every other service, so
// argument decoding, errors and cancellation come from the method table.

#include <array>
#include <string>
#include <vector>

#include "bridge/call_context.h"
#include "bridge/method_table.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

inline constexpr std::string_view kHostServiceName = "HostService";

// Window events, sent as ordinary events with null data.
inline constexpr const char* kWindowResizeEvent = "window:resize";
inline constexpr const char* kWindowMaximiseEvent = "window:maximise";
inline constexpr const char* kWindowUnmaximiseEvent = "window:unmaximise";
inline constexpr const char* kWindowRestoreEvent = "window:restore";

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};

struct FileDialogOptions {
  std::string title;
  std::string default_name;  // save dialogs
  std::string default_path;  // starting folder
  std::vector<FileFilter> filters;
};

// Dialog options as the page sends them; null and missing members mean empty. A member of the
// wrong type throws, which the method table answers as a TypeError.
void from_json(const Json& json, FileDialogOptions& options);

enum class WindowOp { kShow, kFocus, kMinimise, kToggleMaximise, kStartDrag, kClose };

// What a window kind does; every argument has been checked by HostService.
class HostShell {
 public:
  virtual ~HostShell() = default;
  virtual const char* mode() const = 0;  // "native" or "browser"
  virtual Status Window(const CallContext& ctx, WindowOp op) = 0;
  virtual Status SetBackgroundColour(const CallContext& ctx, const std::array<double, 4>& rgba) = 0;
  virtual Result<bool> IsMaximised(const CallContext& ctx) = 0;
  // The chosen path, or "" when cancelled.
  virtual Result<std::string> FileDialog(const CallContext& ctx, bool save,
                                         const FileDialogOptions& options) = 0;
  virtual Result<std::string> ReadClipboard(const CallContext& ctx) = 0;
  virtual Status WriteClipboard(const CallContext& ctx, const std::string& text) = 0;
};

// The bound methods; checks arguments and hands them to the shell.
class HostService {
 public:
  explicit HostService(HostShell& shell) : shell_(shell) {}

  Json EnvInfo();
  Status WindowShow(const CallContext& ctx) { return shell_.Window(ctx, WindowOp::kShow); }
  Status WindowFocus(const CallContext& ctx) { return shell_.Window(ctx, WindowOp::kFocus); }
  Status WindowSetBackgroundColour(const CallContext& ctx, double r, double g, double b, double a);
  Status WindowMinimise(const CallContext& ctx) { return shell_.Window(ctx, WindowOp::kMinimise); }
  Status WindowToggleMaximise(const CallContext& ctx) {
    return shell_.Window(ctx, WindowOp::kToggleMaximise);
  }
  Result<bool> WindowIsMaximised(const CallContext& ctx) { return shell_.IsMaximised(ctx); }
  Status WindowStartDrag(const CallContext& ctx) {
    return shell_.Window(ctx, WindowOp::kStartDrag);
  }
  Status WindowClose(const CallContext& ctx) { return shell_.Window(ctx, WindowOp::kClose); }
  Result<std::string> DialogOpenFile(const CallContext& ctx, FileDialogOptions options) {
    return shell_.FileDialog(ctx, false, options);
  }
  Result<std::string> DialogSaveFile(const CallContext& ctx, FileDialogOptions options) {
    return shell_.FileDialog(ctx, true, options);
  }
  Result<std::string> ClipboardRead(const CallContext& ctx) { return shell_.ReadClipboard(ctx); }
  Status ClipboardWrite(const CallContext& ctx, std::string text) {
    return shell_.WriteClipboard(ctx, text);
  }
  Status BrowserOpen(std::string url);

 private:
  HostShell& shell_;
};

void RegisterHostService(MethodTable& table, HostService& service);

}  // namespace pellory
