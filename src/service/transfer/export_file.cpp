/*
 * Replaces a file in one step: WriteExportFile creates a temporary file in the target's folder,
 * lets the caller's content fill it through an ExportSink, then syncs, closes and renames it over
 * the target. The sink gathers small writes in memory and borrows the descriptor, which
 * TemporaryFile owns. Any failure before the rename returns early, and TemporaryFile's destructor
 * then closes and unlinks what was written.
 */
#include "service/transfer/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/transfer/page_path.h"

namespace pellory::transfer {
namespace {

namespace fs = std::filesystem;

// In the form "open /a/b.sql: Permission denied", like the system tools say it.
Error SystemError(std::string_view operation, std::string_view path, int error) {
  return Error{fmt::format("{} {}: {}", operation, path, std::strerror(error))};
}

// Owns the temporary file: closed and unlinked unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    // mkstemp writes the chosen name over the X's in path_, so path() gives the real file name
    // only after this call.
    fd_ = mkstemp(path_.data());  // creates it 0600
    if (fd_ < 0) error_ = errno;
  }
  ~TemporaryFile() {
    Close();
    // After a failed mkstemp there is no file of ours to remove, hence the check of error_.
    if (!renamed_ && error_ == 0) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  int open_error() const { return error_; }
  const std::string& path() const { return path_; }
  int Close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    // Cleared even when close fails, so the destructor does not close the same descriptor number
    // twice.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool renamed_ = false;
};

}  // namespace

Status ExportSink::Write(std::string_view bytes) {
  // With 200 KiB held, a piece of 100 KiB first flushes the 200 and is then buffered alone; a
  // piece of 300 KiB is written out at once.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (Status flushed = Flush(); !flushed.ok()) return flushed;
    if (bytes.size() >= kBufferSize) {
      buffer_.assign(bytes);
      return Flush();
    }
  }
  buffer_.append(bytes);
  return Ok();
}

Status ExportSink::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path_, errno);
    }
    // write may take only part of the data, so the loop goes on from the first byte not yet taken.
    done += static_cast<std::size_t>(n);
  }
  written_ += done;
  buffer_.clear();
  StartWriteback();
  return Ok();
}

void ExportSink::StartWriteback() {
#ifdef __linux__
  // At 256 KiB a flush, every 32nd one gets past this line. The offsets match the file because the
  // sink starts on an empty one.
  if (written_ - handed_to_disk_ < kWritebackStep) return;
  // Only starts the write-out; a failure here shows again at the final fsync.
  ::sync_file_range(fd_, static_cast<off_t>(handed_to_disk_),
                    static_cast<off_t>(written_ - handed_to_disk_), SYNC_FILE_RANGE_WRITE);
  handed_to_disk_ = written_;
#endif
}

Status WriteExportFile(std::stop_token stop, const std::string& path,
                       const ExportContent& content) {
  if (stop.stop_requested()) return mysql::CancelledError();
  if (Status checked = CheckPagePath(path); !checked.ok()) return checked;

  fs::path target(path);
  fs::path folder = target.parent_path();
  std::string name = target.filename().string();
  std::string pattern = (folder / ("." + name + ".export-XXXXXX")).string();
  TemporaryFile temp(pattern);
  if (temp.open_error() != 0) return SystemError("create", pattern, temp.open_error());

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOENT just means a new target, which keeps the 0600 of mkstemp; an existing regular file
    // passes its mode on to the replacement.
    if (errno != ENOENT) return SystemError("stat", path, errno);
  } else if (!S_ISREG(info.st_mode)) {
    return Error{"export destination is not a regular file"};
  } else if (::fchmod(temp.fd(), info.st_mode & 07777) != 0) {
    return SystemError("chmod", temp.path(), errno);
  }

  ExportSink sink(temp.fd(), temp.path());
  // The content function is not given `stop`, so it has to watch for cancellation itself.
  if (Status written = content(sink); !written.ok()) return written;
  if (Status flushed = sink.Flush(); !flushed.ok()) return flushed;
  if (::fsync(temp.fd()) != 0) return SystemError("sync", temp.path(), errno);
  // Closed by hand because the destructor would swallow the error.
  if (int closed = temp.Close(); closed != 0) return SystemError("close", temp.path(), closed);
  // Last chance to cancel: after the rename the old content is gone.
  if (stop.stop_requested()) return mysql::CancelledError();
  if (::rename(temp.path().c_str(), path.c_str()) != 0) {
    return SystemError("rename", temp.path() + " " + path, errno);
  }
  temp.MarkRenamed();
  return Ok();
}

}  // namespace pellory::transfer
