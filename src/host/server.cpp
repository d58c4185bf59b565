#include "host/server.h"

#include "host/listener.h"

namespace pellory {

Server::Server(const MethodTable& methods, HostShell& shell) : methods_(methods), shell_(shell) {}

Server::~Server() { Stop(); }

Status Server::Start(unsigned short port) {
  context_ = std::make_unique<ServerContext>(methods_, shell_, PageAuth("", 0));
  listener_ = std::make_shared<Listener>(io_, *context_);
  auto bound = listener_->Bind(port);
  if (!bound) return bound.error();
  port_ = *bound;
  // The cookie name carries the port, so the real token is set once the port is known.
  context_->auth = PageAuth(PageAuth::NewToken(), port_);
  listener_->Start();
  for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  return Ok();
}

void Server::Stop() {
  if (threads_.empty()) return;
  listener_->Stop();
  io_.stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace pellory
