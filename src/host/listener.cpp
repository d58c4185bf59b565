#include "host/listener.h"

#include <fmt/format.h>
#include <boost/asio/strand.hpp>

#include "host/http_session.h"

namespace pellory {

namespace net = boost::asio;
using tcp = net::ip::tcp;

Listener::Listener(net::io_context& io, ServerContext& context)
    : io_(io),
      acceptor_(net::make_strand(io)),
      retry_(acceptor_.get_executor()),
      context_(context) {}

Result<unsigned short> Listener::Bind(unsigned short port) {
  boost::system::error_code ec;
  tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return Error{fmt::format("listen on 127.0.0.1:{}: {}", port, ec.message())};
  return acceptor_.local_endpoint().port();
}

void Listener::Start() {
  Accept();
}

void Listener::Stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->retry_.cancel();
  });
}

void Listener::Accept() {
  acceptor_.async_accept(
      net::make_strand(io_),
      [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->acceptor_.is_open()) return;
        if (ec) {
          // Out of descriptors (or another passing failure): the pending connection stays queued,
          // so accepting again at once would spin. Wait a moment for connections to close.
          self->retry_.expires_after(kAcceptRetryDelay);
          self->retry_.async_wait([self](boost::system::error_code wait_ec) {
            if (!wait_ec) self->Accept();
          });
          return;
        }
        boost::system::error_code ignored;
        if (!self->context_.waiting.TryEnter()) {
          socket.close(ignored);  // a flood: closed at once, its descriptor is free again
          self->Accept();
          return;
        }
        // Replies are small and follow a request at once: waiting to fill a segment (Nagle)
        // against the page's delayed ACK would stall each one.
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), self->context_)->Start();
        self->Accept();
      });
}

}  // namespace pellory
