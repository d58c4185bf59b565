#pragma once
// Reading a whole file for the SQL import: regular files only, opened so that a FIFO or device
// never blocks the call, bounded in size and read in chunks that stop when the call is cancelled.

#include <cstddef>
#include <stop_token>
#include <string>

#include "util/result.h"

namespace pellory::transfer {

// The page reads the answer into one JavaScript string (Chromium caps those at 2^29 - 24
// UTF-16 units) after the bridge's JSON, in which line breaks, quotes and backslashes take two
// characters and non-UTF-8 bytes six. 256 MiB leaves room for that growth and for the batches
// the page builds from the text.
inline constexpr std::size_t kReadFileLimit = std::size_t{256} << 20;

Result<std::string> ReadWholeFile(std::stop_token stop, const std::string& path,
                                  std::size_t limit = kReadFileLimit);

}  // namespace pellory::transfer
