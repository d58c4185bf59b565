/*
 * Creates the private forwarding file and hands it out as a shared LaunchPage that deletes it on
 * Remove or on destruction, whichever comes first. Write picks the folder, creates a file that did
 * not exist before and fills it.
 */
#include "host/launch_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "host/page_auth.h"
#include "util/owned_fd.h"
#include "util/private_folder.h"

namespace pellory {

namespace fs = std::filesystem;

namespace {

// location.replace keeps the token's address from staying behind as a history entry; the link
// serves a browser that does not run the script.
std::string LaunchPageText(const std::string& url) {
  // The address is ours (http://127.0.0.1:PORT/?token=HEX): nothing in it needs escaping.
  return fmt::format(
      "<!doctype html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">"
      "\n<title>Pellory</title>\n<script>location.replace(\"{0}\");</script>\n"
      "<a href=\"{0}\">Open Pellory</a>\n",
      url);
}

}  // namespace

Result<std::shared_ptr<LaunchPage>> LaunchPage::Write(const std::string& url,
                                                      const char* runtimeDir,
                                                      const fs::path& dataDir) {
  // Starts as an error so that a null, empty or relative `runtimeDir`, or a folder that cannot be
  // prepared, falls through to `dataDir`.
  Result<fs::path> folder = Error{"no folder"};
  if (runtimeDir != nullptr && *runtimeDir == '/') {
    folder = PreparePrivateFolder(fs::path(runtimeDir) / "pellory", "launch folder");
  }
  if (!folder.ok()) folder = PreparePrivateFolder(dataDir / "launch", "launch folder");
  if (!folder.ok()) return folder.error();
  const fs::path path = *folder / fmt::format("launch-{}.html", PageAuth::NewToken().substr(0, 32));
  // O_EXCL makes an existing file or link of that name an error instead of writing into it.
  OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return Error{fmt::format("create {}: {}", path.string(), std::strerror(errno))};
  // Owned before the write, so a failure below also deletes the file.
  std::shared_ptr<LaunchPage> page(new LaunchPage(path));
  const std::string text = LaunchPageText(url);
  // The umask can strip bits from the mode given to open; fchmod sets exactly 0600. A short write
  // counts as failure.
  if (::fchmod(fd.get(), 0600) != 0 ||
      ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    return Error{fmt::format("write {}: {}", path.string(), std::strerror(errno))};
  }
  return page;
}

LaunchPage::~LaunchPage() {
  Remove();
}

void LaunchPage::Remove() {
  std::lock_guard lock(mutex_);
  if (removed_) return;
  removed_ = true;
  ::unlink(path_.c_str());
}

}  // namespace pellory
