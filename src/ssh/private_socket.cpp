/*
 * Creates a listening Unix socket under a new directory and later removes both. Listen builds the
 * PrivateSocket as soon as the directory exists, so each later error return runs the destructor,
 * which clears away whatever was made so far.
 */
#include "ssh/private_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace pellory {
namespace {

std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp ? tmp : "/tmp";
}

Error SystemError(std::string_view what) {
  return Error{fmt::format("{}: {}", what, std::strerror(errno))};
}

}  // namespace

Result<std::unique_ptr<PrivateSocket>> PrivateSocket::Listen() {
  std::string pattern = TempBase() + "/pellory-ssh-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable copy that ends in
  // NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp creates the directory with mode 0700.
  if (::mkdtemp(buffer.data()) == nullptr) {
    return SystemError(fmt::format("unable to create tunnel directory in {}", TempBase()));
  }
  auto socket = std::make_unique<PrivateSocket>(buffer.data());

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, because the copy below includes the ending NUL: with a 108-byte
  // sun_path, 107 characters fit.
  if (socket->path_.size() >= sizeof address.sun_path) {
    return Error{fmt::format("tunnel socket path is too long: {}", socket->path_)};
  }
  std::memcpy(address.sun_path, socket->path_.c_str(), socket->path_.size() + 1);

  socket->fd_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket->fd_.valid()) return SystemError("unable to create tunnel socket");
  if (::bind(socket->fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return SystemError(fmt::format("unable to bind tunnel socket {}", socket->path_));
  }
  ::chmod(socket->path_.c_str(), 0600);
  if (::listen(socket->fd_.get(), SOMAXCONN) != 0) {
    return SystemError("unable to listen on tunnel socket");
  }
  return socket;
}

PrivateSocket::~PrivateSocket() {
  // The order matters below: rmdir removes only an empty directory, so the socket file must go
  // first.
  fd_.reset();
  ::unlink(path_.c_str());
  ::rmdir(directory_.c_str());
}

}  // namespace pellory
