#pragma once
// Browser mode: no native window. Window operations do nothing; dialogs and the clipboard are
// handled inside the page, so the backend refuses them.

#include "host/host_service.h"

namespace pellory {

class BrowserShell : public HostShell {
 public:
  const char* mode() const override { return "browser"; }
  Status Window(const CallContext&, WindowOp) override { return Ok(); }
  Status SetBackgroundColour(const CallContext&, const std::array<double, 4>&) override {
    return Ok();
  }
  Result<bool> IsMaximised(const CallContext&) override { return false; }
  Result<std::string> FileDialog(const CallContext&, bool save, const FileDialogOptions&) override;
  Result<std::string> ReadClipboard(const CallContext&) override;
  Status WriteClipboard(const CallContext&, const std::string&) override;
};

}  // namespace pellory
