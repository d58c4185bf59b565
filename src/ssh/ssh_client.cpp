/*
 * Opens an SSH session in a fixed order: choose the login method, check the port, set options,
 * connect, verify the host key, authenticate. The steps that need no network come first, so a
 * missing credential or unreadable key fails before any connection is made. The host key check
 * must stay ahead of authentication, or a password could go to a server whose key is refused. On
 * an early return the session handle disconnects and frees the session.
 */
#include "ssh/ssh_client.h"

#include <charconv>
#include <variant>

#include <fmt/format.h>

#include "ssh/known_hosts.h"
#include "ssh/private_key.h"

namespace pellory {
namespace {

constexpr long kConnectTimeoutSeconds = 10;

struct PasswordAuth {
  std::string password;
};
using AuthMethod = std::variant<SshKeyPtr, PasswordAuth>;

// A key path that fails to load ends the attempt with that error; there is no fallback to the
// password.
Result<AuthMethod> ChooseAuthMethod(const SshEndpoint& endpoint) {
  if (!endpoint.key_path.empty()) {
    auto key = LoadPrivateKey(endpoint.key_path);
    if (!key) return key.error();
    return AuthMethod(std::move(key).value());
  }
  if (!endpoint.password.empty()) return AuthMethod(PasswordAuth{endpoint.password});
  return Error{"no SSH authentication method provided"};
}

bool ValidPort(const std::string& port) {
  int value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first character it can't use, so the end test is what refuses "22x".
  // Empty text fails through ec, and "70000" parses but is out of range.
  return ec == std::errc() && end == port.data() + port.size() && value > 0 && value <= 65535;
}

Error SessionError(ssh_session session, std::string_view fallback) {
  std::string text = ssh_get_error(session);
  if (text.empty()) text = fallback;
  return Error{std::move(text)};
}

Status SetOptions(ssh_session session, const SshEndpoint& endpoint,
                  const std::string& known_hosts) {
  long timeout = kConnectTimeoutSeconds;
  int process_config = 0;  // ~/.ssh/config must not redirect the saved connection
  // The chain stops at the first option that fails, so the error text read from the session
  // afterwards belongs to that option.
  bool ok = ssh_options_set(session, SSH_OPTIONS_HOST, endpoint.host.c_str()) == SSH_OK &&
            ssh_options_set(session, SSH_OPTIONS_PORT_STR, endpoint.port.c_str()) == SSH_OK &&
            ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout) == SSH_OK &&
            ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &process_config) == SSH_OK &&
            ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, known_hosts.c_str()) == SSH_OK &&
            // Only the user's file is trusted, not the system-wide one.
            ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known_hosts.c_str()) == SSH_OK;
  // With no user given the option stays unset, and libssh uses the local user's name.
  if (ok && !endpoint.user.empty()) {
    ok = ssh_options_set(session, SSH_OPTIONS_USER, endpoint.user.c_str()) == SSH_OK;
  }
  if (!ok) return SessionError(session, "invalid SSH option");
  return Ok();
}

Status Authenticate(ssh_session session, const AuthMethod& method) {
  int rc = SSH_AUTH_ERROR;
  if (const auto* key = std::get_if<SshKeyPtr>(&method)) {
    rc = ssh_userauth_publickey(session, nullptr, key->get());
  } else {
    rc = ssh_userauth_password(session, nullptr, std::get<PasswordAuth>(method).password.c_str());
  }
  // Partial success counts as failure as well, since no second method is tried.
  if (rc != SSH_AUTH_SUCCESS) return SessionError(session, "SSH authentication failed");
  return Ok();
}

}  // namespace

Result<SshSessionPtr> ConnectSsh(const SshEndpoint& endpoint) {
  auto method = ChooseAuthMethod(endpoint);
  if (!method) return method.error();
  if (!ValidPort(endpoint.port))
    return Error{fmt::format("invalid SSH port \"{}\"", endpoint.port)};

  SshSessionPtr session(ssh_new());
  if (!session) return Error{"unable to create an SSH session"};
  const std::string known_hosts = KnownHostsPath();
  if (Status set = SetOptions(session.get(), endpoint, known_hosts); !set) return set.error();

  if (ssh_connect(session.get()) != SSH_OK) {
    return SessionError(session.get(), "SSH connection failed");
  }
  const std::string host_label = fmt::format("{}:{}", endpoint.host, endpoint.port);
  if (Status known = VerifyHostKey(session.get(), host_label, known_hosts); !known) {
    return known.error();
  }
  if (Status auth = Authenticate(session.get(), *method); !auth) return auth.error();
  return session;
}

}  // namespace pellory
