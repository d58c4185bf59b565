/*
 * Runs one connection as a loop on its own executor: ReadRequest parses a request, OnRead reduces
 * it to facts for PageAuth and acts on the decision, and Respond writes the answer, then reads
 * again or ends the connection. Each pending operation holds a shared_ptr to the session, so the
 * session lives exactly as long as something is outstanding. An accepted bridge upgrade leaves the
 * loop: the stream moves to a WebSocketSession and this object goes away. The helpers at the top
 * build the answers, with the guard headers on each.
 */
#include "host/http_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/range/iterator_range.hpp>

#include "host/asset_folder.h"
#include "host/embedded_assets.h"
#include "host/page_policy.h"
#include "host/websocket_session.h"
#include "util/startup_trace.h"

namespace pellory {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

using Request = http::request<http::string_body>;

// On every answer: nothing may frame, sniff, embed from elsewhere or learn where a link came from.
template <typename Body>
void SetGuardHeaders(http::response<Body>& response) {
  response.set("X-Content-Type-Options", "nosniff");
  response.set("X-Frame-Options", "DENY");
  response.set("Referrer-Policy", "no-referrer");
  response.set("Cross-Origin-Resource-Policy", "same-origin");
}

http::message_generator TextResponse(const Request& request, http::status status,
                                     std::string_view text) {
  http::response<http::string_body> response{status, request.version()};
  SetGuardHeaders(response);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  // Plain text loads nothing, so everything is denied; frame-ancestors is named separately because
  // it does not fall back to default-src.
  response.set("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
  response.keep_alive(request.keep_alive());
  response.body() = std::string(text);
  // Computes Content-Length from the body, so it has to follow the assignment above.
  response.prepare_payload();
  return response;
}

// The span body points at the asset's bytes instead of copying them, so they must stay valid until
// the asynchronous write has finished.
http::message_generator AssetResponse(const Request& request, const EmbeddedAsset& asset,
                                      const std::string& policy) {
  http::response<http::span_body<const char>> response{http::status::ok, request.version()};
  std::string_view path = asset.path;
  SetGuardHeaders(response);
  response.set(http::field::content_type, MimeTypeFor(path));
  response.set("Content-Security-Policy", policy);
  // Bundle names carry a content hash; the page itself must always be fresh.
  response.set(http::field::cache_control,
               path.starts_with("/assets/") ? "public, max-age=31536000, immutable" : "no-store");
  response.keep_alive(request.keep_alive());
  if (request.method() != http::verb::head) {
    response.body() = boost::span<const char>(asset.data, asset.size);
  }
  // Set by hand because a HEAD answer has an empty body yet must state the size a GET would send;
  // prepare_payload would derive 0 here.
  response.content_length(asset.size);
  return response;
}

// Served from PELLORY_ASSETS_DIR during UI work: never cached, the files change.
http::message_generator FolderAssetResponse(const Request& request, std::string_view path,
                                            std::string bytes, const std::string& origin) {
  http::response<http::string_body> response{http::status::ok, request.version()};
  // "/" has no extension to tell a type from, so it is looked up under the page's file name.
  std::string_view type = MimeTypeFor(path == "/" ? "/index.html" : path);
  SetGuardHeaders(response);
  response.set(http::field::content_type, type);
  // The page may have changed since the last request: its inline scripts are hashed as served.
  response.set(
      "Content-Security-Policy",
      ContentSecurityPolicy(origin, type.starts_with("text/html") ? InlineScriptHashes(bytes)
                                                                  : std::vector<std::string>{}));
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(request.keep_alive());
  // Taken before the move below, which leaves `bytes` unspecified. A HEAD for a 1200-byte file
  // still answers Content-Length: 1200.
  std::size_t size = bytes.size();
  if (request.method() != http::verb::head) response.body() = std::move(bytes);
  response.content_length(size);
  return response;
}

// Gathers what PageAuth judges. Host and Origin are passed with their counts because a lookup
// gives only the first header of a name, which would hide a duplicate. `protocols` belongs to the
// caller and must come in empty, since values are appended to it.
RequestFacts FactsOf(const Request& request, std::string& protocols) {
  RequestFacts facts;
  facts.method = request.method_string();
  facts.target = request.target();
  facts.host_count = request.count(http::field::host);
  facts.host = request[http::field::host];
  facts.origin_count = request.count(http::field::origin);
  if (auto it = request.find(http::field::origin); it != request.end()) facts.origin = it->value();
  // A browser sends one header; a list spread over several is joined as the standard allows.
  for (const auto& field :
       boost::make_iterator_range(request.equal_range(http::field::sec_websocket_protocol))) {
    // Headers "a" and "b" become "a,b"; a single header is taken unchanged.
    if (!protocols.empty()) protocols += ',';
    protocols += field.value();
  }
  facts.protocols = protocols;
  facts.websocket_upgrade = beast::websocket::is_upgrade(request);
  return facts;
}

// The launch token from a POST /session body: {"token":"…"}.
std::string PresentedToken(const Request& request) {
  // A body that does not parse, is no object, or has no string under "token" gives an empty
  // string, so the caller has one refusal path and nothing throws on a wrong type.
  auto body = ParseByteJson(request.body());
  if (!body || !body->is_object()) return {};
  auto it = body->find("token");
  return it != body->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

HttpSession::HttpSession(net::ip::tcp::socket&& socket, ServerContext& context)
    : stream_(std::move(socket)), context_(context) {}

HttpSession::~HttpSession() {
  // Gives the place back unless OnRead already did so for the bridge; `waiting_` keeps it from
  // being returned twice.
  if (waiting_) context_.waiting.Leave();
}

void HttpSession::Start() {
  // Moves the first read onto the stream's executor, where the later handlers run too, so the
  // members need no lock.
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
}

void HttpSession::ReadRequest() {
  // A parser reads a single message, so each request gets a new one. `buffer_` is kept, as it may
  // already hold the start of the next request.
  parser_.emplace();
  // 1 MiB; a larger body ends the read with an error, and OnRead then closes without an answer.
  parser_->body_limit(1 << 20);  // only small requests reach plain HTTP; calls go over the socket
  // Also the time an idle keep-alive connection is kept: the browser opens another when needed.
  stream_.expires_after(kRequestTime);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                     self->OnRead(ec, bytes);
                   });
}

void HttpSession::OnRead(beast::error_code ec, std::size_t) {
  if (ec) {
    // Reached when the client hangs up, the deadline passes or the request is malformed. No new
    // operation starts, so the last reference goes with this handler.
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    return;
  }
  Request request = parser_->release();
  std::string protocols;
  RequestFacts facts = FactsOf(request, protocols);
  PageAuth& auth = *context_.auth;

  // Only kServeFile leaves the switch; the other decisions answer, or hand over the stream, and
  // return.
  switch (auth.Check(facts)) {
    case AuthDecision::kBadRequest:
      return Respond(TextResponse(request, http::status::bad_request, "Bad request\n"), false);
    case AuthDecision::kForbid:
      return Respond(TextResponse(request, http::status::forbidden, "Forbidden\n"), false);
    case AuthDecision::kTradeToken: {
      TraceStartup("session requested");
      auto session = auth.TradeToken(PresentedToken(request));
      if (!session) {
        return Respond(TextResponse(request, http::status::forbidden, "Forbidden\n"), false);
      }
      http::response<http::string_body> response{http::status::ok, request.version()};
      SetGuardHeaders(response);
      response.set(http::field::content_type, "application/json");
      response.set(http::field::cache_control, "no-store");
      response.keep_alive(request.keep_alive());
      response.body() = DumpByteJson(Json{{"session", *session}});
      response.prepare_payload();
      return Respond(std::move(response), request.keep_alive());
    }
    case AuthDecision::kOpenBridge: {
      std::string_view target = request.target();
      // Cuts off the query: "/bridge?x=1" compares as "/bridge". Without a '?' find gives npos and
      // substr keeps the whole target.
      if (target.substr(0, target.find('?')) != "/bridge") {
        return Respond(TextResponse(request, http::status::not_found, "Not found\n"), false);
      }
      TraceStartup("bridge opened");
      // Lifts the deadline set in ReadRequest, which would otherwise still apply to the stream
      // after it moves.
      stream_.expires_never();
      // Cleared together with Leave, so the destructor does not count this connection out a second
      // time.
      waiting_ = false;
      context_.waiting.Leave();
      // `stream_` is moved from here on, so this session must return without reading or writing
      // again.
      auto ws = std::make_shared<WebSocketSession>(std::move(stream_), context_.methods,
                                                   context_.tasks, context_.hub);
      ws->Start(std::move(request));
      return;
    }
    case AuthDecision::kServeFile:
      break;
  }

  std::string_view target = request.target();
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/") TraceStartup("page requested");
  // Read once, by the first request to get here; changing the variable later has no effect on a
  // running process.
  static const std::optional<std::string> asset_folder = AssetFolderFromEnvironment();
  if (asset_folder) {
    std::optional<std::string> bytes = ReadAssetFromFolder(*asset_folder, path);
    if (!bytes) {
      return Respond(TextResponse(request, http::status::not_found, "Not found\n"),
                     request.keep_alive());
    }
    return Respond(FolderAssetResponse(request, path, std::move(*bytes), auth.Origin()),
                   request.keep_alive());
  }
  const EmbeddedAsset* asset = FindEmbeddedAsset(path);
  if (asset == nullptr) {
    return Respond(TextResponse(request, http::status::not_found, "Not found\n"),
                   request.keep_alive());
  }
  Respond(AssetResponse(request, *asset, context_.page_policy), request.keep_alive());
}

// Sends one answer under its own deadline. `keep_alive` decides only whether another request is
// read; refusals pass false, so a rejected client has to connect again.
void HttpSession::Respond(http::message_generator&& response, bool keep_alive) {
  stream_.expires_after(kResponseTime);
  beast::async_write(stream_, std::move(response),
                     [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                       if (ec || !keep_alive) {
                         beast::error_code ignored;
                         // Closes just the sending side, so the client sees the end of the stream
                         // after the full answer. The session is then released with this handler.
                         self->stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send,
                                                         ignored);
                         return;
                       }
                       // Reading resumes only after the write is done, so answers leave in the
                       // order of their requests and never overlap.
                       self->ReadRequest();
                     });
}

}  // namespace pellory
