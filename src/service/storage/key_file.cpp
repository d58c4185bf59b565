/*
 * Keeps a 32-byte key in a file as one line of Base64. Reading tells a missing file, given as an
 * empty optional, from one that cannot be read or is damaged, which is an error. Creating writes a
 * temporary file, links it to the final name and then reads that name back, so callers must use
 * the returned key: it can differ from the one they passed in.
 */
#include "service/storage/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <openssl/rand.h>

#include "util/crypto.h"

namespace pellory::storage {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kKeySize = 32;

// Closes the descriptor on every way out of its scope; a negative value from a failed open is left
// alone.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// One write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. A call interrupted by a signal is repeated.
Status WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{std::strerror(errno)};
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Ok();
}

}  // namespace

Result<std::optional<std::string>> ReadKeyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::optional<std::string>();
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::optional<std::string>();
    return Error{fmt::format("read password key file {}: {}", path, std::strerror(errno))};
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string encoded = text.str();
  while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r')) encoded.pop_back();
  auto key = crypto::Base64Decode(encoded);
  // An empty or cut-off file is refused here instead of yielding a short key.
  if (!key || key->size() != kKeySize) {
    return Error{fmt::format("password key file {} is damaged", path)};
  }
  return std::optional<std::string>(std::move(*key));
}

Result<std::string> CreateKeyFile(const std::string& dir, const std::string& path,
                                  const std::string& key) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Error{fmt::format("create password key directory {}: {}", dir, ec.message())};
  ::chmod(dir.c_str(), 0700);

  // Write a private temporary file, then link it into place: the key file appears complete or
  // not at all, and a second process racing us keeps whichever key was linked first.
  unsigned char suffix[8];
  RAND_bytes(suffix, sizeof suffix);
  std::string temp =
      fmt::format("{}.tmp-{:02x}", path, fmt::join(suffix, suffix + sizeof suffix, ""));
  {
    // O_EXCL makes the open fail if the name exists, and the mode applies from creation, so at no
    // moment do other users have access.
    FdCloser file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (file.fd < 0) {
      return Error{fmt::format("create password key file {}: {}", path, std::strerror(errno))};
    }
    Status written = WriteAll(file.fd, crypto::Base64Encode(key) + "\n");
    // The data is flushed before the link below, so the final name does not appear ahead of its
    // contents.
    if (written && ::fsync(file.fd) != 0) written = Error{std::strerror(errno)};
    if (!written) {
      ::unlink(temp.c_str());
      return Error{fmt::format("write password key file {}: {}", path, written.error().message)};
    }
  }
  // Unlike a rename, link fails when the target exists and so cannot replace a stored key.
  int linked = ::link(temp.c_str(), path.c_str());
  // Saved at once, because the unlink that follows may overwrite errno.
  int link_errno = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && link_errno != EEXIST) {
    return Error{fmt::format("create password key file {}: {}", path, std::strerror(link_errno))};
  }
  auto stored = ReadKeyFile(path);
  if (!stored) return stored.error();
  if (!stored->has_value()) return Error{fmt::format("password key file {} vanished", path)};
  return std::move(**stored);
}

}  // namespace pellory::storage
