#pragma once
// Browser mode: no native window. Window operations do nothing; dialogs and the clipboard are
// handled inside the page, so the backend refuses them.

#include "host/host_shell.h"

namespace pellory {

class BrowserShell : public HostShell {
 public:
  void Handle(HostRequest request, Reply reply) override;
};

}  // namespace pellory
