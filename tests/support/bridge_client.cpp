#include "bridge_client.h"

#include <algorithm>
#include <cctype>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "util/fnv1a.h"

namespace pellory::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

tcp::endpoint Loopback(unsigned short port) {
  return tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port);
}

}  // namespace

HttpReply HttpSend(unsigned short port, const std::string& method, const std::string& target,
                   const HeaderList& headers, const std::string& body) {
  net::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(10));
  beast::error_code ec;
  stream.connect(Loopback(port), ec);
  if (ec) return HttpReply{};
  http::request<http::string_body> request{http::string_to_verb(method), target, 11};
  // Keeps the method text as the caller wrote it; a name that string_to_verb does not know would
  // otherwise have no text to send.
  request.method_string(method);
  // insert keeps a repeated name as separate fields, where set would leave only the last one.
  for (const auto& [name, value] : headers) request.insert(name, value);
  // A POST without a body still goes through prepare_payload, which adds "Content-Length: 0".
  // Other methods with an empty body carry only the caller's headers.
  if (!body.empty() || method == "POST") {
    request.body() = body;
    request.prepare_payload();
  }
  http::write(stream, request, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!ec) http::read(stream, buffer, response, ec);
  if (ec) return HttpReply{};
  HttpReply reply{static_cast<int>(response.result_int()), {}, response.body()};
  for (const auto& field : response) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A name that occurs twice in the answer keeps its last value only.
    reply.headers[name] = std::string(field.value());
  }
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  return reply;
}

HttpReply HttpGet(unsigned short port, const std::string& target,
                  const std::map<std::string, std::string>& headers) {
  return HttpSend(port, "GET", target, HeaderList(headers.begin(), headers.end()));
}

Result<std::string> OpenSession(unsigned short port, const std::string& token) {
  std::string host = "127.0.0.1:" + std::to_string(port);
  HttpReply reply =
      HttpSend(port, "POST", "/session",
               {{"Host", host}, {"Origin", "http://" + host}, {"Content-Type", "application/json"}},
               DumpByteJson(Json{{"token", token}}));
  if (reply.status != 200) return Error{"HTTP " + std::to_string(reply.status)};
  auto body = ParseByteJson(reply.body);
  // The object test has to come first, because looking up a key by name throws on an array or a
  // number. A missing "session" reads as null and fails the string test.
  if (!body || !body->is_object() || !(*body)["session"].is_string()) {
    return Error{"unexpected answer: " + reply.body};
  }
  return (*body)["session"].get<std::string>();
}

// A browser page can't add its own headers to a WebSocket upgrade, only subprotocols, so the
// credential travels there: "ab12" is offered as "pellory, pellory.session.ab12".
std::map<std::string, std::string> PageHeaders(unsigned short port, const std::string& credential) {
  std::string host = "127.0.0.1:" + std::to_string(port);
  return {{"Host", host},
          {"Origin", "http://" + host},
          {"Sec-WebSocket-Protocol", "pellory, pellory.session." + credential}};
}

struct BridgeClient::Impl {
  // Declared before ws, which is built on it and must be destroyed first.
  net::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
  beast::flat_buffer buffer;
  std::string protocol;
};

BridgeClient::BridgeClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Ends the TCP connection without sending a WebSocket close frame.
BridgeClient::~BridgeClient() {
  beast::error_code ignored;
  impl_->ws.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
}

Result<std::unique_ptr<BridgeClient>> BridgeClient::Connect(
    unsigned short port, const std::map<std::string, std::string>& headers) {
  auto impl = std::make_unique<Impl>();
  beast::error_code ec;
  beast::get_lowest_layer(impl->ws).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(impl->ws).connect(Loopback(port), ec);
  if (ec) return Error{ec.message()};
  // As browsers do: the tail of a large call goes out without waiting for an ACK.
  beast::get_lowest_layer(impl->ws).socket().set_option(net::ip::tcp::no_delay(true), ec);
  // The decorator runs after Beast has filled in its own fields, and set replaces them, so a Host
  // in headers wins. The map is captured by copy because the stream keeps the function.
  impl->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
    for (const auto& [name, value] : headers) req.set(name, value);
  }));
  // Zero lifts the limit on the size of a received message.
  impl->ws.read_message_max(0);
  impl->ws.write_buffer_bytes(
      1 << 20);  // masking copies through this buffer; small ones cost syscalls
  websocket::response_type response;
  std::string host = headers.contains("Host") ? headers.at("Host") : "127.0.0.1";
  // The response is filled in even when the server declines the upgrade, so the error below can
  // begin with the HTTP status.
  impl->ws.handshake(response, host, "/bridge", ec);
  if (ec) return Error{std::to_string(response.result_int()) + " " + ec.message()};
  impl->protocol = response[http::field::sec_websocket_protocol];
  beast::get_lowest_layer(impl->ws).expires_never();
  return std::unique_ptr<BridgeClient>(new BridgeClient(std::move(impl)));
}

const std::string& BridgeClient::accepted_protocol() const {
  return impl_->protocol;
}

// This write overload throws when the connection fails, unlike Receive, which reports a failure as
// nullopt.
void BridgeClient::SendText(const std::string& text) {
  impl_->ws.text(true);
  impl_->ws.write(net::buffer(text));
}

void BridgeClient::Send(const Json& message) {
  SendText(DumpByteJson(message));
}

std::optional<Json> BridgeClient::Receive(std::chrono::milliseconds timeout) {
  // The stream's time limit holds for asynchronous reads only (it closes the socket when it ends).
  beast::get_lowest_layer(impl_->ws).expires_after(timeout);
  beast::error_code ec;
  // async_read appends to the buffer; without this the previous message would be parsed together
  // with the new one.
  impl_->buffer.consume(impl_->buffer.size());
  impl_->ws.async_read(impl_->buffer,
                       [&ec](beast::error_code read_ec, std::size_t) { ec = read_ec; });
  // An io_context stays stopped once run has returned, and a second run would return at once
  // without reading.
  impl_->io.restart();
  impl_->io.run();
  beast::get_lowest_layer(impl_->ws).expires_never();
  // Covers a timeout and a closed connection alike. After a timeout the socket is closed, so later
  // calls on this client fail too.
  if (ec) return std::nullopt;
  auto parsed = ParseByteJson(beast::buffers_to_string(impl_->buffer.data()));
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

Json BridgeClient::ResultFor(const std::string& id, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Skipped messages use up the same time limit: with 20 s allowed and an event after 5 s, the
    // next Receive gets 15 s. When the time is up the caller gets a null Json.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    auto message = Receive(left);
    if (!message) break;
    if ((*message)["type"] == "result" && (*message)["id"] == id) return *message;
  }
  return Json();
}

Json BridgeClient::Call(const std::string& qualifiedName, const Json& args, const std::string& id) {
  // The method goes out as the Fnv1a32 hash of its qualified name, not as text.
  Send({{"type", "call"}, {"id", id}, {"method", Fnv1a32(qualifiedName)}, {"args", args}});
  return ResultFor(id);
}

}  // namespace pellory::testing
