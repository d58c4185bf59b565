#include "host/server.h"

#include <fmt/format.h>

#include "host/embedded_assets.h"
#include "host/listener.h"
#include "host/page_policy.h"
#include "util/log.h"

namespace pellory {

Server::Server(const MethodTable& methods) : methods_(methods) {}

Server::~Server() {
  Stop();
}

Status Server::Start(unsigned short port) {
  context_ = std::make_unique<ServerContext>(methods_);
  listener_ = std::make_shared<Listener>(io_, *context_);
  auto bound = listener_->Bind(port);
  if (!bound) return bound.error();
  port_ = *bound;
  // Host and Origin carry the port, so the checks are set up once it is known.
  context_->auth.emplace(PageAuth::NewToken(), port_);
  std::string_view page;
  if (const EmbeddedAsset* index = FindEmbeddedAsset("/index.html")) {
    page = std::string_view(index->data, index->size);
  }
  context_->page_policy = ContentSecurityPolicy(context_->auth->Origin(), InlineScriptHashes(page));
  listener_->Start();
  for (int i = 0; i < 2; ++i) {
    threads_.emplace_back([this] {
      // A handler that throws must not end the process; the loop goes on.
      for (;;) {
        try {
          io_.run();
          return;
        } catch (const std::exception& e) {
          LogLine(fmt::format("server: {}", e.what()));
        }
      }
    });
  }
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
