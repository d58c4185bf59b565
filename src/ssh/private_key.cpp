/*
 * Loads a private key in two stages: the whole file is read into memory, then libssh parses the
 * text, so a file error and a parse error give different messages.
 */
#include "ssh/private_key.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace pellory {
namespace {

Result<std::string> ReadWholeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Error{fmt::format("open {}: {}", path, std::strerror(errno))};
  std::string content;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal has delivered nothing, so it is repeated instead of being
      // reported.
      if (errno == EINTR) continue;
      return Error{fmt::format("read {}: {}", path, std::strerror(errno))};
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

// Called by libssh when the key is encrypted. Refusing keeps OpenSSL from prompting on a
// terminal and records why the parse failed.
int RefusePassphrase(const char*, char*, size_t, int, int, void* userdata) {
  *static_cast<bool*>(userdata) = true;
  return -1;
}

}  // namespace

Result<SshKeyPtr> LoadPrivateKey(const std::string& path) {
  auto content = ReadWholeFile(path);
  if (!content)
    return Error{fmt::format("unable to read private key: {}", content.error().message)};

  bool wants_passphrase = false;
  ssh_key raw = nullptr;
  // No passphrase is given, so an encrypted key makes libssh call RefusePassphrase, which sets
  // wants_passphrase through the userdata pointer.
  int rc = ssh_pki_import_privkey_base64(content->c_str(), nullptr, RefusePassphrase,
                                         &wants_passphrase, &raw);
  // Ownership is taken before rc is checked, so no return path has to free raw by hand.
  SshKeyPtr key(raw);
  if (rc != SSH_OK || !key) {
    if (wants_passphrase) {
      return Error{"unable to parse private key: the key is protected by a passphrase"};
    }
    return Error{"unable to parse private key: not a private key in OpenSSH or PEM form"};
  }
  return key;
}

}  // namespace pellory
