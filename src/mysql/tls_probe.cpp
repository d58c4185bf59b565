/*
 * Checks the TLS settings of a connection and, for the modes that insist on TLS, finds out which
 * certificate the server shows. PinServerCertificate drives it: it tests the files, dials the
 * server on a socket of its own, reads the greeting, asks for TLS in the MySQL protocol and then
 * lets OpenSSL do the handshake. The certificate's SHA-1 fingerprint ends up in the caller's
 * parameters. The socket is closed after that; no user name or password is sent over it.
 */
#include "mysql/tls_probe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "util/owned_fd.h"

namespace pellory::mysql {
namespace {

constexpr std::uint32_t kClientLongPassword = 0x1;
constexpr std::uint32_t kClientProtocol41 = 0x200;
// The one flag looked for in the greeting. It lies in the low 16 bits, so the upper half of the
// server's flags need not be read.
constexpr std::uint32_t kClientSsl = 0x800;
constexpr std::uint32_t kClientSecureConnection = 0x8000;
constexpr std::uint8_t kUtf8mb4 = 45;

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

// Names the server in error texts. With a tunnel the socket path would tell the user nothing, so
// the server's name stands in.
std::string Where(const ConnectionParams& p) {
  if (!p.unix_socket.empty()) return fmt::format("{} (through the SSH tunnel)", p.tls.server_name);
  return fmt::format("{}:{}", p.host, p.port == 0 ? 3306u : p.port);
}

// Empties this thread's OpenSSL error queue, so that an old entry does not turn up in a later
// message. The queue can be empty, for example when the peer just closed the socket.
std::string OpenSslErrors() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "unknown TLS error" : text;
}

// On Linux the send limit also bounds connect. Both limits stay on the socket and so cover the
// greeting and the handshake, per call and not in total; 0 means no limit.
void SetTimeouts(int fd, unsigned seconds) {
  timeval limit{static_cast<time_t>(seconds), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// A blocking connect bounded by the log-in limit.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, unsigned seconds) {
  SetTimeouts(fd, seconds);
  for (;;) {
    if (::connect(fd, address, length) == 0) return true;
    if (errno != EINTR) return false;
  }
}

Result<OwnedFd> Dial(const ConnectionParams& p) {
  if (!p.unix_socket.empty()) {
    OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal is already too long, because the copy below includes the closing NUL: a 108-byte
    // sun_path holds 107 characters.
    if (p.unix_socket.size() >= sizeof address.sun_path) return Error{"socket path is too long"};
    std::memcpy(address.sun_path, p.unix_socket.c_str(), p.unix_socket.size() + 1);
    if (!fd.valid() || !ConnectWithin(fd.get(), reinterpret_cast<sockaddr*>(&address),
                                      sizeof address, p.connect_timeout_seconds)) {
      return Error{fmt::format("cannot connect to {}: {}", Where(p), std::strerror(errno))};
    }
    return fd;
  }
  addrinfo hints{};
  // The family stays unspecified, so both IPv4 and IPv6 addresses are returned.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(p.port == 0 ? 3306u : p.port);
  if (int rc = ::getaddrinfo(p.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return Error{fmt::format("unknown server host '{}': {}", p.host, ::gai_strerror(rc))};
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  int last_errno = 0;
  // Addresses are tried in the resolver's order, each with the full limit: two silent ones at 10
  // seconds can take 20.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    OwnedFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd.valid()) continue;
    if (ConnectWithin(fd.get(), a->ai_addr, a->ai_addrlen, p.connect_timeout_seconds)) return fd;
    // Saved at once, because closing the socket at the end of this pass may change errno.
    last_errno = errno;
  }
  return Error{fmt::format("cannot connect to {}: {}", Where(p), std::strerror(last_errno))};
}

// recv may return fewer bytes than asked for, so it repeats until all have come. An end of stream
// or a timeout counts as failure.
bool ReadExact(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The server's first packet; its capability flags say whether it speaks TLS.
Result<std::uint32_t> ReadGreetingCapabilities(int fd, const ConnectionParams& p) {
  unsigned char header[4];
  if (!ReadExact(fd, reinterpret_cast<char*>(header), sizeof header)) {
    return Error{fmt::format("lost connection to {} while reading its greeting", Where(p))};
  }
  // Three length bytes, lowest first, then a sequence number that is not needed here: 4A 00 00 00
  // announces 74 bytes. Three bytes also keep the allocation below 16 MiB.
  std::size_t length = header[0] | (header[1] << 8) | (header[2] << 16);
  std::string payload(length, '\0');
  if (!ReadExact(fd, payload.data(), length)) {
    return Error{fmt::format("lost connection to {} while reading its greeting", Where(p))};
  }
  if (!payload.empty() && static_cast<unsigned char>(payload[0]) == 0xff) {
    // An error instead of a greeting: code (2 bytes), then the message.
    return Error{payload.size() > 3 ? payload.substr(3) : "the server refused the connection"};
  }
  // protocol version, server version (NUL-terminated), thread id, 8 scramble bytes, filler,
  // then the low half of the capability flags.
  std::size_t version_end = payload.find('\0', 1);
  // With a six-character version the NUL is at 7, so the flags start at 7 + 1 + 4 + 8 + 1 = 21.
  // Without a NUL the offset is the payload's end, which the next check rejects.
  std::size_t at = version_end == std::string::npos ? payload.size() : version_end + 1 + 4 + 8 + 1;
  if (payload.empty() || payload[0] != 10 || at + 2 > payload.size()) {
    return Error{fmt::format("{} did not answer as a MySQL server", Where(p))};
  }
  // The casts keep a byte of 0x80 or more from being sign-extended into the higher bits.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(payload[at]) |
                                    (static_cast<unsigned char>(payload[at + 1]) << 8));
}

// Sends the short packet that asks for TLS: flags, packet limit and character set, then 23 zero
// bytes. It goes out in plain text, and the handshake may start only after it.
bool SendSslRequest(int fd) {
  std::uint32_t caps =
      kClientLongPassword | kClientProtocol41 | kClientSsl | kClientSecureConnection;
  std::uint32_t max_packet = 16u * 1024 * 1024;
  // The header says 32 bytes of payload and sequence number 1, the one after the greeting's 0.
  unsigned char packet[4 + 32] = {32, 0, 0, 1};
  // Lowest byte first: the four flags add up to 0x8A01 and are sent as 01 8A 00 00.
  for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<unsigned char>(caps >> (8 * i));
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<unsigned char>(max_packet >> (8 * i));
  packet[12] = kUtf8mb4;
  // MSG_NOSIGNAL turns a connection the server has closed into an error here instead of a SIGPIPE
  // that would end the process.
  return ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
}

bool IsIpAddress(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

Result<SslCtxPtr> MakeContext(const TlsSettings& tls) {
  SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return Error{fmt::format("TLS set-up failed: {}", OpenSslErrors())};
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // This mode asks for encryption only: the handshake goes through whatever certificate is shown,
  // so no CA is loaded.
  if (tls.mode == TlsMode::kRequired) {
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
    return ctx;
  }
  // A CA file replaces the system's certificates; the two are not combined.
  if (!tls.ca_file.empty()) {
    if (SSL_CTX_load_verify_locations(ctx.get(), tls.ca_file.c_str(), nullptr) != 1) {
      return Error{fmt::format("cannot load the TLS CA file {}: {}", tls.ca_file, OpenSslErrors())};
    }
  } else if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
    return Error{fmt::format("cannot load the system's CA certificates: {}", OpenSslErrors())};
  }
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return ctx;
}

// Returns the fingerprint of the certificate the server showed. `fd` stays the caller's:
// SSL_set_fd does not take it over, so freeing `ssl` leaves it open.
Result<std::string> Handshake(int fd, const ConnectionParams& p) {
  const TlsSettings& tls = p.tls;
  auto ctx = MakeContext(tls);
  if (!ctx) return ctx.error();
  SslPtr ssl(SSL_new(ctx->get()));
  if (!ssl || SSL_set_fd(ssl.get(), fd) != 1) {
    return Error{fmt::format("TLS set-up failed: {}", OpenSslErrors())};
  }
  // The configured name wins over the host, which matters behind a tunnel, where the host dialled
  // is not the one in the certificate.
  const std::string& name = tls.server_name.empty() ? p.host : tls.server_name;
  if (tls.mode == TlsMode::kVerifyIdentity) {
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl.get());
    // A certificate name with a wildcard inside a label, such as db*, does not match; a
    // whole-label * still does.
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Addresses and host names are separate kinds of entries in a certificate, so each needs its
    // own check.
    bool set = IsIpAddress(name) ? X509_VERIFY_PARAM_set1_ip_asc(check, name.c_str()) == 1
                                 : X509_VERIFY_PARAM_set1_host(check, name.c_str(), 0) == 1;
    if (!set) return Error{fmt::format("cannot check the TLS identity of '{}'", name)};
  }
  // The server name extension allows host names only, so it is left out for an address.
  if (!IsIpAddress(name)) SSL_set_tlsext_host_name(ssl.get(), name.c_str());
  if (SSL_connect(ssl.get()) != 1) {
    long verdict = SSL_get_verify_result(ssl.get());
    // Told apart from other certificate errors, since here the chain may be fine and just the name
    // differs.
    if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH) {
      return Error{fmt::format(
          "TLS identity check failed: the certificate of {} is not issued for '{}' (TLS mode "
          "Verify identity)",
          Where(p), name)};
    }
    if (verdict != X509_V_OK) {
      return Error{fmt::format("TLS certificate verification failed for {}: {} ({})", Where(p),
                               X509_verify_cert_error_string(verdict),
                               tls.ca_file.empty() ? std::string("system CA certificates")
                                                   : fmt::format("CA file {}", tls.ca_file))};
    }
    return Error{fmt::format("TLS handshake with {} failed: {}", Where(p), OpenSslErrors())};
  }
  // Borrowed from `ssl`, so it must not be freed here nor used once `ssl` is gone.
  X509* cert = SSL_get0_peer_certificate(ssl.get());
  if (cert == nullptr) return Error{fmt::format("{} sent no TLS certificate", Where(p))};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(cert, EVP_sha1(), digest, &size) != 1) {
    return Error{fmt::format("TLS set-up failed: {}", OpenSslErrors())};
  }
  SSL_shutdown(ssl.get());
  std::string hex;
  // Two upper-case digits per byte without separators: 0x0A gives 0A, and the 20 bytes of SHA-1
  // give 40 characters.
  for (unsigned i = 0; i < size; ++i) hex += fmt::format("{:02X}", digest[i]);
  return hex;
}

Status CheckReadable(const std::string& path, std::string_view what) {
  // An empty path is a setting left out, not an error.
  if (path.empty() || ::access(path.c_str(), R_OK) == 0) return Ok();
  return Error{fmt::format("cannot read the TLS {} {}: {}", what, path, std::strerror(errno))};
}

}  // namespace

const char* TlsModeLabel(TlsMode mode) {
  // No default case, so the compiler can warn when a new mode has no label.
  switch (mode) {
    case TlsMode::kPreferred:
      return "Preferred";
    case TlsMode::kRequired:
      return "Required";
    case TlsMode::kVerifyCa:
      return "Verify CA";
    case TlsMode::kVerifyIdentity:
      return "Verify identity";
    case TlsMode::kDisabled:
      break;
  }
  return "Disabled";
}

// Writes to `params` only after every step succeeded; on an error, or in a mode that is not
// probed, pinned_sha1 keeps its earlier value.
Status PinServerCertificate(ConnectionParams& params) {
  TlsSettings& tls = params.tls;
  if (tls.mode == TlsMode::kDisabled) return Ok();
  for (auto [path, what] :
       {std::pair{&tls.ca_file, "CA file"}, std::pair{&tls.cert_file, "client certificate"},
        std::pair{&tls.key_file, "client key"}}) {
    if (Status readable = CheckReadable(*path, what); !readable.ok()) return readable;
  }
  // True when exactly one of the two is set; both or neither is fine.
  if (tls.cert_file.empty() != tls.key_file.empty()) {
    return Error{"a TLS client certificate needs both the certificate file and its key file"};
  }
  // Preferred mode gets the file checks but no probe, so a server without TLS is no error here.
  if (tls.mode == TlsMode::kPreferred) return Ok();
  auto fd = Dial(params);
  if (!fd) return fd.error();
  auto capabilities = ReadGreetingCapabilities(fd->get(), params);
  if (!capabilities) return capabilities.error();
  // Checked before the request is sent, so the user gets this reason and not a failed handshake.
  if ((*capabilities & kClientSsl) == 0) {
    return Error{fmt::format("{} does not support TLS, which TLS mode {} requires", Where(params),
                             TlsModeLabel(tls.mode))};
  }
  if (!SendSslRequest(fd->get())) {
    return Error{fmt::format("lost connection to {} while starting TLS", Where(params))};
  }
  auto fingerprint = Handshake(fd->get(), params);
  if (!fingerprint) return fingerprint.error();
  tls.pinned_sha1 = std::move(fingerprint).value();
  return Ok();
}

}  // namespace pellory::mysql
