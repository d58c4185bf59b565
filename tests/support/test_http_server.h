#pragma once
// A loopback HTTP server for tests of our HTTP clients: each request is answered by a handler.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace pellory::testing {

struct SeenRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct CannedResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent raw when non-empty, instead of `body`: the pieces in order, `before_piece(i)` called on
  // the server thread before piece i, for slow or interrupted bodies.
  std::vector<std::string> pieces;
  std::function<void(std::size_t)> before_piece;
  // With pieces: the Content-Length to announce (-1: the pieces' total), or none at all.
  long long declared_length = -1;
  bool omit_length = false;
};

class TestHttpServer {
 public:
  using Handler = std::function<CannedResponse(const SeenRequest&)>;
  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();

  std::string BaseUrl() const;  // http://127.0.0.1:PORT
  std::vector<SeenRequest> requests() const;

 private:
  void Serve();
  void SendPieces(boost::asio::ip::tcp::socket& socket, const CannedResponse& canned);
  Handler handler_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> requests_;
};

}  // namespace pellory::testing
