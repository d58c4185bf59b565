#pragma once
// Checks a server's certificate before any log-in: libmariadb refuses a plain server only when it
// checks the host name itself, and it checks the name it dialled, which behind an SSH tunnel is
// the tunnel's socket. So one probe connection reads the greeting, starts TLS without sending
// credentials, verifies the certificate as the mode asks (chain against the CA file, name against
// the saved host) and returns its fingerprint; the real log-ins then pin it.

#include <string>

#include "mysql/connection_params.h"
#include "util/result.h"

namespace pellory::mysql {

// Fills params.tls.pinned_sha1 for Required, Verify CA and Verify identity; leaves Preferred and
// Disabled alone. Errors name the cause: no TLS on the server, the chain, the name, a file.
Status PinServerCertificate(ConnectionParams& params);

}  // namespace pellory::mysql
