#pragma once
// Writing an export file so that the target only ever holds its old content or the complete
// new one: a private temporary file beside it, flushed to disk and renamed over it.

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pellory::transfer {

// Buffered output to the open temporary file; 256 KiB between writes to the kernel. Written
// data is handed to the disk as the export goes, so the final sync has only the tail to wait for.
class ExportSink {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  static constexpr std::size_t kWritebackStep = 8 * 1024 * 1024;

  ExportSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    buffer_.reserve(kBufferSize);
  }

  Status Write(std::string_view bytes);
  Status Flush();

 private:
  void StartWriteback();

  int fd_;
  std::string path_;  // for error texts
  std::string buffer_;
  std::size_t written_ = 0;
  std::size_t handed_to_disk_ = 0;
};

using ExportContent = std::function<Status(ExportSink&)>;

// Runs `content` on a temporary file "." + name + ".export-XXXXXX" in the target's folder and
// replaces `path` with it, or leaves `path` untouched and the temporary file gone.
Status WriteExportFile(std::stop_token stop, const std::string& path, const ExportContent& content);

}  // namespace pellory::transfer
