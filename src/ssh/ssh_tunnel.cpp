/*
 * Runs a poll loop on its own thread that carries local socket connections over channels of one
 * SSH session. Open prepares the parts on the caller's thread, the constructor starts the loop,
 * and the destructor wakes it, joins it and tears down. Each round waits, lets libssh process
 * packets, accepts connections and steps the relays. The relay list belongs to the loop thread
 * until the join; alive_ is atomic because other threads read it.
 */
#include "ssh/ssh_tunnel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "ssh/ssh_client.h"

namespace pellory {
namespace {

// A refused or failed channel open gives no event; look again at this pace while one waits.
constexpr int kOpeningPollMs = 100;
// Passes over the relays per wake-up while packets processed for one relay unblock another.
constexpr int kMaxPasses = 4;

}  // namespace

Result<std::unique_ptr<SshTunnel>> SshTunnel::Open(const SshEndpoint& ssh, std::string target_host,
                                                   int target_port) {
  auto session = ConnectSsh(ssh);
  if (!session) return session.error();
  auto socket = PrivateSocket::Listen();
  if (!socket) return socket.error();
  UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake.valid()) {
    return Error{fmt::format("unable to create tunnel wake-up event: {}", std::strerror(errno))};
  }
  return std::make_unique<SshTunnel>(std::move(session).value(), std::move(socket).value(),
                                     std::move(wake), std::move(target_host), target_port);
}

SshTunnel::SshTunnel(SshSessionPtr session, std::unique_ptr<PrivateSocket> socket, UniqueFd wake,
                     std::string target_host, int target_port)
    : session_(std::move(session)),
      event_(ssh_event_new()),
      socket_(std::move(socket)),
      wake_(std::move(wake)),
      target_host_(std::move(target_host)),
      target_port_(target_port) {
  // Connecting used blocking calls; the loop must not wait inside libssh, or one channel would
  // hold up the others.
  ssh_set_blocking(session_.get(), 0);
  if (!event_ || ssh_event_add_session(event_.get(), session_.get()) != SSH_OK) {
    // The thread still starts in this state, and connections are accepted only to be closed.
    alive_ = false;
  }
  // The session was set up on the caller's thread; from here on only this thread touches it.
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

SshTunnel::~SshTunnel() {
  thread_.request_stop();
  // The stop request must come before this write. Otherwise the thread could wake, see no stop and
  // go back into poll with nothing left to wake it.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  // Relays own channels of the session and the event refers to it, so both are released before the
  // session.
  relays_.clear();
  if (event_) {
    ssh_event_remove_session(event_.get(), session_.get());
    event_.reset();
  }
  session_.reset();  // disconnects
}

void SshTunnel::Run(const std::stop_token& stop) {
  std::vector<pollfd> fds;
  std::vector<short> relay_revents;
  while (!stop.stop_requested()) {
    const bool alive = alive_.load();
    fds.clear();
    fds.push_back({wake_.get(), POLLIN, 0});
    fds.push_back({socket_->fd(), POLLIN, 0});
    // After the session drops, -1 keeps its slot filled, so relay entries still start at index 3.
    const int session_fd = alive ? ssh_get_fd(session_.get()) : -1;
    short session_events = POLLIN;
    // POLLOUT is requested only while libssh has unsent data, since a writable socket would
    // otherwise make poll return at once every time.
    if (ssh_get_poll_flags(session_.get()) & SSH_WRITE_PENDING) session_events |= POLLOUT;
    fds.push_back({session_fd, session_events, 0});  // a negative fd is skipped by poll
    bool opening = false;
    for (const auto& relay : relays_) {
      fds.push_back({relay->local_fd(), relay->WantedEvents(), 0});
      opening = opening || relay->Opening();
    }
    // A ready relay has no descriptor event to wait for, hence the zero timeout. With neither a
    // ready nor an opening relay, poll sleeps until an event.
    int timeout = AnyRelayReady() ? 0 : (opening ? kOpeningPollMs : -1);
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(wake_.get(), &count, sizeof count);
      continue;
    }
    relay_revents.assign(relays_.size(), 0);
    // Taken before the calls below change relays_. DriveSession leaves the list alone or empties
    // it and AcceptAll only appends, so index i keeps naming the same relay.
    for (std::size_t i = 0; i < relays_.size(); ++i) relay_revents[i] = fds[3 + i].revents;
    if (alive) DriveSession();
    if (fds[1].revents & POLLIN) AcceptAll();
    StepRelays(relay_revents);
  }
}

void SshTunnel::DriveSession() {
  ssh_event_dopoll(event_.get(), 0);
  if (!ssh_is_connected(session_.get())) {
    alive_ = false;
    relays_.clear();
  }
}

void SshTunnel::AcceptAll() {
  for (;;) {
    UniqueFd local(::accept4(socket_->fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!local.valid()) {
      if (errno == EINTR) continue;
      return;  // EAGAIN, or a failed accept that poll will report again
    }
    if (!alive_.load()) continue;  // closing it at once tells the client the tunnel is down
    SshChannelPtr channel(ssh_channel_new(session_.get()));
    if (!channel) continue;
    relays_.push_back(std::make_unique<ChannelRelay>(std::move(local), std::move(channel),
                                                     target_host_, target_port_));
  }
}

void SshTunnel::StepRelays(const std::vector<short>& revents) {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    std::vector<std::unique_ptr<ChannelRelay>> kept;
    kept.reserve(relays_.size());
    for (std::size_t i = 0; i < relays_.size(); ++i) {
      // Poll results count for the first pass only. With two polled relays and one just accepted,
      // indexes 0 and 1 get their events and index 2 gets 0, which starts its channel open.
      short events = pass == 0 && i < revents.size() ? revents[i] : 0;
      // A finished relay is not moved, so replacing relays_ below destroys it and closes its
      // socket and channel.
      if (relays_[i]->Step(events)) kept.push_back(std::move(relays_[i]));
    }
    relays_ = std::move(kept);
    if (!AnyRelayReady()) break;
  }
}

bool SshTunnel::AnyRelayReady() const {
  for (const auto& relay : relays_) {
    if (relay->Ready()) return true;
  }
  return false;
}

}  // namespace pellory
