#include "ssh/channel_relay.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace pellory {
namespace {

constexpr std::size_t kChunk = 32 * 1024;
// Bytes held for a slow local reader; beyond this libssh keeps the data and the channel
// window stays shut, so the server side slows down instead of our memory growing.
constexpr std::size_t kToLocalLimit = 256 * 1024;

bool WouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

ChannelRelay::ChannelRelay(UniqueFd local, SshChannelPtr channel, std::string target_host,
                           int target_port)
    : local_(std::move(local)),
      channel_(std::move(channel)),
      target_host_(std::move(target_host)),
      target_port_(target_port) {
  callbacks_.userdata = this;
  callbacks_.channel_data_function = &ChannelRelay::OnData;
  callbacks_.channel_eof_function = &ChannelRelay::OnEof;
  callbacks_.channel_close_function = &ChannelRelay::OnClose;
  ssh_callbacks_init(&callbacks_);
  ssh_set_channel_callbacks(channel_.get(), &callbacks_);
}

ChannelRelay::~ChannelRelay() {
  // libssh may keep the channel until the server confirms the close; it must not call back
  // into this object after it is gone.
  ssh_remove_channel_callbacks(channel_.get(), &callbacks_);
}

short ChannelRelay::WantedEvents() const {
  if (opening_) return 0;
  short events = 0;
  if (to_remote_.empty() && !local_eof_) events |= POLLIN;
  if (!to_local_.empty()) events |= POLLOUT;
  return events;
}

bool ChannelRelay::Ready() const {
  if (opening_) return ssh_channel_is_open(channel_.get()) != 0;
  if (!to_remote_.empty() && ssh_channel_window_size(channel_.get()) > 0) return true;
  return remote_eof_ && !remote_done_ && to_local_.empty();
}

bool ChannelRelay::Step(short local_revents) {
  if (local_revents & (POLLERR | POLLNVAL)) return false;
  if (opening_) {
    // The client gave up before the server side was reached.
    if (local_revents & POLLHUP) return false;
    int rc = ssh_channel_open_forward(channel_.get(), target_host_.c_str(), target_port_,
                                      "127.0.0.1", 0);
    if (rc == SSH_AGAIN) return true;
    if (rc != SSH_OK) return false;
    opening_ = false;
  }
  if (!PumpToRemote() || !PumpToLocal()) return false;
  if (local_eof_ && to_remote_.empty()) return false;
  return !(remote_done_ && to_local_.empty());
}

bool ChannelRelay::PumpToRemote() {
  char buffer[kChunk];
  for (;;) {
    if (to_remote_.empty()) {
      if (local_eof_) return true;
      ssize_t n = ::recv(local_.get(), buffer, sizeof buffer, 0);
      if (n == 0) {
        local_eof_ = true;
        return true;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return WouldBlock();
      }
      to_remote_.assign(buffer, static_cast<std::size_t>(n));
    }
    // Writing only what the window allows keeps ssh_channel_write from waiting.
    uint32_t window = ssh_channel_window_size(channel_.get());
    if (window == 0) return true;
    auto length = static_cast<uint32_t>(std::min<std::size_t>(to_remote_.size(), window));
    int written = ssh_channel_write(channel_.get(), to_remote_.data(), length);
    if (written == SSH_ERROR) return false;
    if (written <= 0) return true;
    to_remote_.erase(0, static_cast<std::size_t>(written));
    if (!to_remote_.empty()) return true;
  }
}

bool ChannelRelay::PumpToLocal() {
  char buffer[kChunk];
  for (;;) {
    while (!to_local_.empty()) {
      ssize_t n = ::send(local_.get(), to_local_.data(), to_local_.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return WouldBlock();
      }
      to_local_.erase(0, static_cast<std::size_t>(n));
    }
    if (remote_done_) return true;
    // Takes what OnData left with libssh. May process packets, in which case OnData can
    // append to to_local_ before the remaining buffered bytes come back here, in order.
    int n = ssh_channel_read_nonblocking(channel_.get(), buffer, sizeof buffer, 0);
    if (n == SSH_ERROR) return false;
    if (n == SSH_EOF) {
      remote_done_ = true;
    } else if (n > 0) {
      to_local_.append(buffer, static_cast<std::size_t>(n));
    } else if (remote_eof_) {
      remote_done_ = true;
    }
    if (to_local_.empty()) return true;
  }
}

int ChannelRelay::OnData(ssh_session, ssh_channel, void* data, uint32_t len, int is_stderr,
                         void* self) {
  auto* relay = static_cast<ChannelRelay*>(self);
  if (is_stderr) return static_cast<int>(len);
  std::size_t room = kToLocalLimit - std::min(kToLocalLimit, relay->to_local_.size());
  std::size_t taken = std::min<std::size_t>(room, len);
  relay->to_local_.append(static_cast<const char*>(data), taken);
  return static_cast<int>(taken);
}

void ChannelRelay::OnEof(ssh_session, ssh_channel, void* self) {
  static_cast<ChannelRelay*>(self)->remote_eof_ = true;
}

void ChannelRelay::OnClose(ssh_session, ssh_channel, void* self) {
  static_cast<ChannelRelay*>(self)->remote_eof_ = true;
}

}  // namespace pellory
