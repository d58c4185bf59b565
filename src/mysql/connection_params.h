#pragma once

#include <string>

namespace pellory::mysql {

// How a connection uses TLS. Preferred encrypts when the server offers it (as the `mariadb`
// client does); the stricter modes refuse a server without TLS before anything is sent.
enum class TlsMode { kPreferred, kRequired, kVerifyCa, kVerifyIdentity, kDisabled };

struct TlsSettings {
  TlsMode mode = TlsMode::kPreferred;
  std::string ca_file;    // Verify CA / Verify identity; empty: the system's CA store
  std::string cert_file;  // client certificate, for users that must present one
  std::string key_file;
  // The name the server's certificate must carry under Verify identity: the MySQL host as
  // the saved connection names it, also when the route is an SSH tunnel's socket.
  std::string server_name;
  // SHA-1 fingerprint of the certificate a probe verified for this route (PinServerCertificate);
  // every later log-in requires exactly that certificate, and TLS, before it sends credentials.
  std::string pinned_sha1;
};

// Where and as whom a pool's connections log in. A non-empty unix_socket wins over host/port
// (the SSH tunnel hands out a socket path).
struct ConnectionParams {
  std::string host;
  unsigned port = 0;
  std::string unix_socket;
  std::string user;
  std::string password;
  std::string database;
  // Every transaction of the connection is READ ONLY: the server refuses writes a text guard
  // cannot see (a stored function that inserts, SETVAL).
  bool read_only = false;
  // Several statements may travel in one text (an import's own connection only: every other
  // caller runs exactly the one statement it was given).
  bool multi_statements = false;
  // Log-in (TCP connect and handshake) gives up after this long.
  unsigned connect_timeout_seconds = 10;
  TlsSettings tls;
  // A read or write that waits longer fails (0: no limit). Only for connections whose statements
  // are known to be short, such as the one that sends kills.
  unsigned io_timeout_seconds = 0;
  // The saved connection's name, for refusals that name it.
  std::string name;
  // MySQL 8's caching_sha2_password / sha256_password without TLS: may the client fetch the
  // server's RSA key to encrypt the password? Off, anything in the path could send its own key.
  bool allow_public_key_retrieval = false;
};

// The mode as the connection dialog names it, for error texts.
const char* TlsModeLabel(TlsMode mode);

}  // namespace pellory::mysql
