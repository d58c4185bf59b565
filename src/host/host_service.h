#pragma once
// The window side of the page as bound methods of "HostService": window operations, file
// dialogs, clipboard and opening addresses. The native window and browser mode each implement
// HostShell; the page reaches either through the same call path as every other service, so
// argument decoding, errors and cancellation come from the method table.

#include <array>
#include <string>
#include <vector>

#include "bridge/call_context.h"
#include "bridge/event.h"
#include "bridge/method_table.h"
#include "service/records/record.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

inline constexpr std::string_view kHostServiceName = "HostService";

// Window events, sent as ordinary events with null data.
inline constexpr EventDef<std::nullptr_t> kWindowResizeEvent{"window:resize"};
inline constexpr EventDef<std::nullptr_t> kWindowMaximiseEvent{"window:maximise"};
inline constexpr EventDef<std::nullptr_t> kWindowUnmaximiseEvent{"window:unmaximise"};
inline constexpr EventDef<std::nullptr_t> kWindowRestoreEvent{"window:restore"};
// The window manager asked the window to close (Alt+F4, the task bar): the page keeps what it
// has not stored yet, then closes the window itself.
inline constexpr EventDef<std::nullptr_t> kWindowCloseRequestEvent{"window:close-request"};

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

constexpr auto ContractRecord(const FileFilter*) {
  using R = FileFilter;
  return records::Describe<R>("FileFilter", records::Key("name", &R::name),
                              records::Key("patterns", &R::patterns));
}
constexpr auto ContractRecord(const FileDialogOptions*) {
  using R = FileDialogOptions;
  return records::Describe<R>("FileDialogOptions", records::OptionalKey("title", &R::title),
                              records::OptionalKey("defaultName", &R::default_name),
                              records::OptionalKey("defaultPath", &R::default_path),
                              records::OptionalKey("filters", &R::filters));
}

// Dialog options as the page sends them; null and missing members mean empty. A member of the
// wrong type throws, which the method table answers as a TypeError. The options keep this reader
// of their own (the field list above gives only the page's type): null options are allowed and
// its error texts name the host operation's members.
void from_json(const Json& json, FileDialogOptions& options);

// What the page learns about its host: "linux"…, "x64"…, "native" or "browser", the home folder.
struct HostEnv {
  std::string os;
  std::string arch;
  std::string mode;
  std::string homeDir;
};
constexpr auto ContractRecord(const HostEnv*) {
  using R = HostEnv;
  return records::Describe<R>("HostEnv", records::Key("os", &R::os), records::Key("arch", &R::arch),
                              records::Key("mode", &R::mode), records::Key("homeDir", &R::homeDir));
}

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

  HostEnv EnvInfo();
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

// A null service only describes the methods (the contract generator).
void RegisterHostService(MethodTable& table, HostService* service);

}  // namespace pellory
