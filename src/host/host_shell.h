#pragma once
// The window side of the page: window operations, dialogs, clipboard, opening URLs. The native
// window and browser mode each implement it; the page reaches it with "host" messages.

#include <functional>
#include <string>

#include "host/host_request.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

class HostShell {
 public:
  using Reply = std::function<void(Result<Json>)>;
  virtual ~HostShell() = default;
  // Called on a server thread with a checked request (DecodeHostRequest); `reply` may be called
  // from any thread, exactly once.
  virtual void Handle(HostRequest request, Reply reply) = 0;
};

// Facts and operations both shells share.
Json HostEnvironmentInfo(const char* mode);
// Opens an http(s) address in the default browser without a shell; other schemes are refused.
Status OpenUrlInBrowser(const std::string& url);

}  // namespace pellory
