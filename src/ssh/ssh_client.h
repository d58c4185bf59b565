#pragma once

#include "ssh/ssh_endpoint.h"
#include "ssh/ssh_handles.h"
#include "util/result.h"

namespace pellory {

// Opens an authenticated SSH session in blocking mode: exactly one authentication method
// (the key file when key_path is set, else the password), a 10-second connect limit and the
// host key checked against KnownHostsPath().
Result<SshSessionPtr> ConnectSsh(const SshEndpoint& endpoint);

}  // namespace pellory
