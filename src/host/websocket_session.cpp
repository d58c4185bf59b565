#include "host/websocket_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "host/page_auth.h"

namespace pellory {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

WebSocketSession::WebSocketSession(beast::tcp_stream&& stream, const MethodTable& methods,
                                   TaskGroup& tasks, PageHub& hub)
    : ws_(std::move(stream)), methods_(methods), tasks_(tasks), hub_(hub) {}

void WebSocketSession::Start(beast::http::request<beast::http::string_body> upgrade) {
  beast::get_lowest_layer(ws_).expires_never();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(0);   // whole SQL files travel as one argument
  ws_.auto_fragment(false);  // large results go out as one frame
  // The page offered its credential as a subprotocol; the answer names only the plain one.
  ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(beast::http::field::sec_websocket_protocol, kBridgeProtocol);
  }));
  std::weak_ptr<WebSocketSession> weak = shared_from_this();
  auto send = [weak](std::string message) {
    if (auto self = weak.lock()) self->Send(std::move(message));
  };
  bridge_ = std::make_shared<BridgeSession>(methods_, tasks_, send);
  router_.emplace(bridge_, send);
  ws_.async_accept(upgrade, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->Close();
    self->hub_.Add(self);
    self->ReadNext();
  });
}

void WebSocketSession::ReadNext() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
    self->OnRead(ec, bytes);
  });
}

void WebSocketSession::OnRead(beast::error_code ec, std::size_t) {
  if (ec) return Close();
  // The buffer is one piece: the message is parsed where it lies, without a copy.
  auto data = buffer_.data();
  router_->Handle(std::string_view(static_cast<const char*>(data.data()), data.size()));
  buffer_.consume(buffer_.size());
  if (buffer_.capacity() > (1 << 20)) buffer_.release();  // let a huge message go
  ReadNext();
}

void WebSocketSession::Send(std::string message) {
  net::post(ws_.get_executor(),
            [self = shared_from_this(), message = std::move(message)]() mutable {
              if (self->closed_) return;
              self->outbox_.push_back(std::move(message));
              if (self->outbox_.size() == 1) self->WriteNext();
            });
}

void WebSocketSession::WriteNext() {
  ws_.text(true);
  ws_.async_write(net::buffer(outbox_.front()),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec) return self->Close();
                    self->outbox_.pop_front();
                    if (!self->outbox_.empty()) self->WriteNext();
                  });
}

void WebSocketSession::Close() {
  if (closed_) return;
  closed_ = true;  // a write in flight keeps its buffer; its handler ends quietly
  hub_.Remove(this);
  if (bridge_) bridge_->CancelAll();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
}

}  // namespace pellory
