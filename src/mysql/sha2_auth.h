#pragma once
// Our own client side of caching_sha2_password and sha256_password (MySQL 8's logins), used
// instead of libmariadb's: those fetch the server's RSA key over a plain connection on their
// own, so anything in the path could hand over its key and read the password. Here the key is
// asked for only when the connection allows it; over TLS the password goes inside TLS.

#include <string>

#include <mariadb/mysql.h>

namespace pellory::mysql {

// What the plugins need to know about the log-in running on this thread.
struct Sha2LoginScope {
  Sha2LoginScope(MYSQL* handle, bool allow_key_retrieval);
  ~Sha2LoginScope();
  Sha2LoginScope(const Sha2LoginScope&) = delete;
  Sha2LoginScope& operator=(const Sha2LoginScope&) = delete;

  // Why a plugin refused, when it did; empty otherwise.
  const std::string& error() const { return error_; }

  bool allow_key_retrieval;
  std::string error_;
};

}  // namespace pellory::mysql
