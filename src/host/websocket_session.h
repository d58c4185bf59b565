/*
 * Links one WebSocket stream to a bridge session. Start sets up the router and accepts the
 * upgrade; after that each message is handled before the next read begins. Pending handlers hold a
 * shared_ptr to the session, so one must own it before Start.
 */
#pragma once
// One page's WebSocket at /bridge: reads call, cancel and host messages; writes results and events
// in order on the connection's strand.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "bridge/bridge_session.h"
#include "host/message_buffer.h"
#include "host/message_router.h"
#include "host/page_hub.h"

namespace pellory {

class WebSocketSession : public PageConnection,
                         public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(boost::beast::tcp_stream&& stream, const MethodTable& methods, TaskGroup& tasks,
                   PageHub& hub);

  void Start(boost::beast::http::request<boost::beast::http::string_body> upgrade);
  void Send(std::string message) override;

 private:
  void ReadNext();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void WriteNext();
  void Close();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  MessageBuffer buffer_;
  // The front text is the buffer of the write in flight, so it is popped only when that write
  // succeeds; a push that makes the size 1 starts writing.
  std::deque<std::string> outbox_;
  const MethodTable& methods_;
  TaskGroup& tasks_;
  PageHub& hub_;
  std::shared_ptr<BridgeSession> bridge_;
  std::optional<MessageRouter> router_;
  bool closed_ = false;
};

}  // namespace pellory
