/*
 * Turns a saved connection configuration into the parameters a session's pool connects with. The
 * text fields for port and TLS mode are checked first, so a bad one is refused before a tunnel is
 * opened. The route then points either at the host and port or at the Unix socket of an SSH
 * tunnel, and both ways end by pinning the server's certificate. The first error ends the work and
 * is returned instead of a route.
 */
#include "service/db/session_route.h"

#include <charconv>

#include <fmt/format.h>

#include "mysql/tls_probe.h"
#include "service/db/ssh_route.h"

namespace pellory {
namespace {

Result<unsigned> ParsePort(const std::string& text) {
  // An empty port leaves the client library's default (3306).
  if (text.empty()) return 0u;
  unsigned port = 0;
  // The whole text must be digits: "3306x", "-1" and " 3306" are errors, and so is 65536. A number
  // too large for unsigned comes back through ec.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port > 65535) {
    return Error{fmt::format("invalid port \"{}\"", text)};
  }
  return port;
}

Result<mysql::TlsMode> ParseTlsMode(const std::string& text) {
  using mysql::TlsMode;
  // Matching is exact, so "Required" is an unknown mode.
  if (text.empty() || text == "preferred") return TlsMode::kPreferred;
  if (text == "required") return TlsMode::kRequired;
  if (text == "verifyCa") return TlsMode::kVerifyCa;
  if (text == "verifyIdentity") return TlsMode::kVerifyIdentity;
  if (text == "disabled") return TlsMode::kDisabled;
  return Error{fmt::format("unknown TLS mode \"{}\"", text)};
}

}  // namespace

Result<SessionRoute> OpenSessionRoute(const ConnectionConfig& config, bool with_database) {
  auto port = ParsePort(config.port);
  if (!port.ok()) return port.error();
  auto tls_mode = ParseTlsMode(config.tlsMode);
  if (!tls_mode.ok()) return tls_mode.error();
  SessionRoute route;
  route.params.tls = {*tls_mode,         config.tlsCaFile, config.tlsCertFile,
                      config.tlsKeyFile, config.host,      ""};
  route.params.allow_public_key_retrieval = config.allowPublicKeyRetrieval;
  route.params.user = config.user;
  route.params.password = config.password;
  route.params.read_only = config.isReadOnly;
  route.params.name = config.name;
  if (with_database) route.params.database = config.dbname;
  if (!config.useSsh) {
    route.params.host = config.host;
    route.params.port = *port;
    if (Status pinned = mysql::PinServerCertificate(route.params); !pinned.ok()) {
      return pinned.error();
    }
    return route;
  }
  // The tunnel needs a real target port, so 0 becomes 3306 here.
  auto tunnel = OpenSshRoute(config, config.host, *port == 0 ? 3306 : static_cast<int>(*port));
  if (!tunnel.ok()) return tunnel.error();
  route.tunnel = std::move(tunnel).value();
  route.params.unix_socket = SshRouteSocket(*route.tunnel);
  // TLS runs end to end with the MySQL server, inside the tunnel.
  if (Status pinned = mysql::PinServerCertificate(route.params); !pinned.ok()) {
    return pinned.error();
  }
  return route;
}

}  // namespace pellory
