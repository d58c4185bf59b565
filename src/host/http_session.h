#pragma once
// One HTTP connection: checks every request (see PageAuth), serves the embedded UI and hands an
// authorised upgrade at /bridge to a WebSocketSession.

#include <chrono>
#include <memory>
#include <optional>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "host/page_auth.h"
#include "host/server_context.h"

namespace pellory {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `socket` holds a place in context.waiting, given back when the session ends or becomes
  // the bridge.
  HttpSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context);
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  void Start();

  // Time to send a whole request (its head above all) and to take an answer.
  static constexpr std::chrono::seconds kRequestTime{5};
  static constexpr std::chrono::seconds kResponseTime{30};

 private:
  void ReadRequest();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Respond(boost::beast::http::message_generator&& response, bool keep_alive);

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  ServerContext& context_;
  bool waiting_ = true;  // still counted in context_.waiting
};

}  // namespace pellory
