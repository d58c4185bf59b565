#pragma once
// The loopback HTTP + WebSocket server that carries the UI and the bridge.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "host/server_context.h"
#include "util/result.h"

namespace pellory {

class Listener;

class Server {
 public:
  explicit Server(const MethodTable& methods);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 (port 0 picks a free one) and starts serving on its own threads.
  Status Start(unsigned short port);
  void Stop();

  std::string PageUrl() const { return context_->auth->PageUrl(); }
  void OnTokenTraded(std::function<void()> then) { context_->auth->OnTraded(std::move(then)); }
  unsigned short port() const { return port_; }
  PageHub& hub() { return context_->hub; }

 private:
  const MethodTable& methods_;
  boost::asio::io_context io_;
  std::unique_ptr<ServerContext> context_;
  std::shared_ptr<Listener> listener_;
  std::vector<std::thread> threads_;
  unsigned short port_ = 0;
};

}  // namespace pellory
