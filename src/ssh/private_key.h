#pragma once

#include <string>

#include "ssh/ssh_handles.h"
#include "util/result.h"

namespace pellory {

// Reads and parses an unencrypted private key (OpenSSH or PEM form). Errors:
// "unable to read private key: ..." and "unable to parse private key: ...".
Result<SshKeyPtr> LoadPrivateKey(const std::string& path);

}  // namespace pellory
