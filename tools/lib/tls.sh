# Makes the certificates of the TLS test server with openssl. Source after common.sh.
# Sets TLS_CA, TLS_OTHER_CA, TLS_SERVER_CERT, TLS_SERVER_KEY, TLS_CLIENT_CERT, TLS_CLIENT_KEY.
# shellcheck shell=bash

# tls_make_certs DIR: a CA, a server certificate for 127.0.0.1 only, a client certificate for
# REQUIRE X509 users, and a second CA that signed none of them. EC keys: made in milliseconds.
tls_make_certs() {
  local dir=$1 days=2 newkey=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
  TLS_CA=$dir/ca.pem
  TLS_OTHER_CA=$dir/other-ca.pem
  TLS_SERVER_CERT=$dir/server.pem
  TLS_SERVER_KEY=$dir/server.key
  TLS_CLIENT_CERT=$dir/client.pem
  TLS_CLIENT_KEY=$dir/client.key
  {
    openssl req -x509 "${newkey[@]}" -keyout "$dir/ca.key" -out "$TLS_CA" -days $days \
      -subj "/CN=Pellory Test CA" &&
      openssl req -x509 "${newkey[@]}" -keyout "$dir/other-ca.key" -out "$TLS_OTHER_CA" \
        -days $days -subj "/CN=Pellory Other CA" &&
      openssl req "${newkey[@]}" -keyout "$TLS_SERVER_KEY" -out "$dir/server.csr" \
        -subj "/CN=127.0.0.1" &&
      printf 'subjectAltName=IP:127.0.0.1\n' >"$dir/server.ext" &&
      openssl x509 -req -in "$dir/server.csr" -CA "$TLS_CA" -CAkey "$dir/ca.key" \
        -CAcreateserial -days $days -extfile "$dir/server.ext" -out "$TLS_SERVER_CERT" &&
      openssl req "${newkey[@]}" -keyout "$TLS_CLIENT_KEY" -out "$dir/client.csr" \
        -subj "/CN=pellory-client" &&
      openssl x509 -req -in "$dir/client.csr" -CA "$TLS_CA" -CAkey "$dir/ca.key" \
        -CAcreateserial -days $days -out "$TLS_CLIENT_CERT"
  } >"$dir/openssl.log" 2>&1 || {
    echo "openssl failed:" >&2
    log_tail "$dir/openssl.log"
    return 1
  }
  chmod 0600 "$dir"/*.key
}
