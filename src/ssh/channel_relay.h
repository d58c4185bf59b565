#pragma once

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <string>

#include "ssh/ssh_handles.h"

namespace pellory {

// Relays one accepted local connection over a direct-tcpip channel. All calls, and the
// callbacks libssh makes into it, happen on the tunnel's thread.
class ChannelRelay {
 public:
  ChannelRelay(UniqueFd local, SshChannelPtr channel, std::string target_host, int target_port);
  ~ChannelRelay();
  ChannelRelay(const ChannelRelay&) = delete;
  ChannelRelay& operator=(const ChannelRelay&) = delete;

  int local_fd() const { return local_.get(); }
  // Events to wait for on the local socket.
  short WantedEvents() const;
  // True when a step can make progress without waiting for any descriptor (state changed
  // while the session processed packets on behalf of another relay).
  bool Ready() const;
  bool Opening() const { return opening_; }
  // Moves what can move without blocking; false once the relay is finished.
  bool Step(short local_revents);

 private:
  bool PumpToRemote();
  bool PumpToLocal();

  static int OnData(ssh_session, ssh_channel, void* data, uint32_t len, int is_stderr, void* self);
  static void OnEof(ssh_session, ssh_channel, void* self);
  static void OnClose(ssh_session, ssh_channel, void* self);

  UniqueFd local_;
  SshChannelPtr channel_;
  std::string target_host_;
  int target_port_;
  ssh_channel_callbacks_struct callbacks_{};

  bool opening_ = true;
  bool local_eof_ = false;
  bool remote_eof_ = false;   // EOF or close seen by a callback
  bool remote_done_ = false;  // ... and everything before it has been taken from libssh
  std::string to_remote_;
  std::string to_local_;
};

}  // namespace pellory
