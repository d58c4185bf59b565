#include "service/transfer/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "util/owned_fd.h"

namespace pellory::transfer {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

Error SystemError(std::string_view operation, std::string_view path, int error) {
  return Error{fmt::format("{} {}: {}", operation, path, std::strerror(error))};
}

std::string LimitText(std::size_t limit) {
  if (limit % kChunk == 0) return fmt::format("{} MiB ({} bytes)", limit / kChunk, limit);
  return fmt::format("{} bytes", limit);
}

// Directories keep the system's own text; sockets, FIFOs and devices are refused by name.
Status CheckKind(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return SystemError("read", path, EISDIR);
  if (!S_ISREG(info.st_mode)) return Error{fmt::format("{} is not a regular file", path)};
  return Ok();
}

}  // namespace

Result<std::string> ReadWholeFile(std::stop_token stop, const std::string& path,
                                  std::size_t limit) {
  if (stop.stop_requested()) return mysql::CancelledError();
  // Looked at before opening, so that a device is not even opened (opening some has effects);
  // the check on the open descriptor below is the one that counts.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SystemError("open", path, errno);
  if (Status kind = CheckKind(path, info); !kind.ok()) return kind.error();

  // O_NONBLOCK: a FIFO swapped in after the check opens at once instead of waiting for a writer.
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return SystemError("open", path, errno);
  if (::fstat(fd.get(), &info) != 0) return SystemError("stat", path, errno);
  if (Status kind = CheckKind(path, info); !kind.ok()) return kind.error();
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size > limit) {
    return Error{fmt::format("{} is too large to read: {} bytes, the limit is {}", path, size,
                             LimitText(limit))};
  }

  std::string content;
  content.reserve(size);
  auto chunk = std::make_unique<char[]>(kChunk);
  for (;;) {
    if (stop.stop_requested()) return mysql::CancelledError();
    ssize_t n = ::read(fd.get(), chunk.get(), kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read", path, errno);
    }
    if (n == 0) break;
    // Files that grow while read, or report no size (/proc), are bounded here.
    if (content.size() + static_cast<std::size_t>(n) > limit) {
      return Error{fmt::format("{} is too large to read: more than {} bytes, the limit is {}", path,
                               limit, LimitText(limit))};
    }
    content.append(chunk.get(), static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace pellory::transfer
