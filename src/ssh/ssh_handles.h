/*
 * Binds each libssh object to a unique_ptr with the matching release call. The deleters need no
 * null check because unique_ptr skips them for null. Channels belong to their session, so release
 * channel handles before the session handle.
 */
#pragma once
// Owning handles for libssh objects and plain file descriptors.

#include <libssh/libssh.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "util/owned_fd.h"

namespace pellory {

struct SshSessionDeleter {
  void operator()(ssh_session session) const {
    ssh_disconnect(session);
    ssh_free(session);
  }
};
struct SshChannelDeleter {
  void operator()(ssh_channel channel) const {
    // A close is sent only on an open channel; one whose opening never completed is just freed.
    if (ssh_channel_is_open(channel)) ssh_channel_close(channel);
    ssh_channel_free(channel);
  }
};
struct SshKeyDeleter {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
struct SshEventDeleter {
  void operator()(ssh_event event) const { ssh_event_free(event); }
};

using SshSessionPtr = std::unique_ptr<ssh_session_struct, SshSessionDeleter>;
using SshChannelPtr = std::unique_ptr<ssh_channel_struct, SshChannelDeleter>;
using SshKeyPtr = std::unique_ptr<ssh_key_struct, SshKeyDeleter>;
using SshEventPtr = std::unique_ptr<ssh_event_struct, SshEventDeleter>;

// The ssh code's name for an owned descriptor.
using UniqueFd = OwnedFd;

}  // namespace pellory
