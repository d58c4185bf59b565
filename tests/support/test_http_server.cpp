/*
 * Runs a small HTTP server on its own thread, serving one connection at a time and one request per
 * connection. Serve records each parsed request, asks the handler for an answer and sends it
 * either through Beast or, when it has pieces, as raw bytes through SendPieces. The request list
 * is shared with the test's thread under a mutex; the handler runs on the server thread.
 */
#include "test_http_server.h"

#include <algorithm>
#include <cctype>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace pellory::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Port 0 lets the system pick a free one, which BaseUrl reports. The thread starts in the body
// because the mutex and the request list are declared after it and must exist before Serve runs.
TestHttpServer::TestHttpServer(Handler handler)
    : handler_(std::move(handler)),
      acceptor_(io_, tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), 0)) {
  thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
  // A blocking accept does not wake when the acceptor closes; a last connection wakes it.
  stopping_ = true;
  boost::system::error_code ignored;
  tcp::socket wake(io_);
  wake.connect(acceptor_.local_endpoint(), ignored);
  // Waits for a request in progress, its handler included; the acceptor is closed after that
  // because Serve uses it until it returns.
  thread_.join();
  acceptor_.close(ignored);
}

std::string TestHttpServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
}

std::vector<SeenRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestHttpServer::Serve() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec || stopping_) return;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(socket, buffer, request, ec);
    // A connection that brings no complete, valid request is neither recorded nor shown to the
    // handler.
    if (ec) continue;
    SeenRequest seen{
        std::string(request.method_string()), std::string(request.target()), {}, request.body()};
    for (const auto& field : request) {
      std::string name(field.name_string());
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      seen.headers[name] = std::string(field.value());
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer goes out, so a client holding its response finds the request in
      // requests(). The lock ends before the handler runs, which may therefore call requests()
      // itself.
      requests_.push_back(seen);
    }
    CannedResponse canned = handler_(seen);
    if (!canned.pieces.empty()) {
      SendPieces(socket, canned);
      continue;
    }
    http::response<http::string_body> response{static_cast<http::status>(canned.status), 11};
    for (const auto& [name, value] : canned.headers) response.set(name, value);
    response.body() = canned.body;
    response.keep_alive(false);
    response.prepare_payload();
    http::write(socket, response, ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
  }
}

// Writes the head by hand so that the announced length may differ from what is sent. Pieces "abc"
// and "de" announce 5 by default; with declared_length 10 the client sees the body end 5 bytes
// early.
void TestHttpServer::SendPieces(tcp::socket& socket, const CannedResponse& canned) {
  boost::system::error_code ec;
  std::string head = "HTTP/1.1 " + std::to_string(canned.status) + " X\r\nConnection: close\r\n";
  for (const auto& [name, value] : canned.headers) head += name + ": " + value + "\r\n";
  if (!canned.omit_length) {
    long long length = canned.declared_length;
    if (length < 0) {
      length = 0;
      for (const auto& piece : canned.pieces) length += static_cast<long long>(piece.size());
    }
    head += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  head += "\r\n";
  net::write(socket, net::buffer(head), ec);
  // Stops at the first failed write, so before_piece isn't called for the pieces after it.
  for (std::size_t i = 0; i < canned.pieces.size() && !ec; ++i) {
    if (canned.before_piece) canned.before_piece(i);
    net::write(socket, net::buffer(canned.pieces[i]), ec);
  }
  socket.shutdown(tcp::socket::shutdown_both, ec);
}

}  // namespace pellory::testing
