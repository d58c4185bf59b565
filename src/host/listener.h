#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "host/server_context.h"
#include "util/result.h"

namespace pellory {

// Accepts loopback connections and starts an HttpSession on its own strand for each. A failed
// accept (no descriptors left) is retried after a pause instead of at once.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& io, ServerContext& context);
  // Binds 127.0.0.1:port (0 = any free port); gives the bound port.
  Result<unsigned short> Bind(unsigned short port);
  void Start();
  void Stop();

 private:
  static constexpr std::chrono::milliseconds kAcceptRetryDelay{75};

  void Accept();
  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  ServerContext& context_;
};

}  // namespace pellory
