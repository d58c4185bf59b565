#pragma once
// Test servers from tools/test-servers.sh, temporary folders and key material for SSH tests.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <set>
#include <string>

#include "ssh/ssh_endpoint.h"
#include "temp_dir.h"

namespace pellory::testing {

struct TestServers {
  std::string ssh_host, ssh_port, ssh_user, ssh_password;
  std::string key_ed25519, key_rsa, key_rsa_pem, key_encrypted, key_passphrase, known_hosts;
  std::string mysql_host, mysql_port, mysql_user, mysql_password, mysql_database;
};

// Base fixture: reads the servers' coordinates (a missing variable fails the test) and points
// PELLORY_SSH_KNOWN_HOSTS at the servers' known_hosts file.
class SshServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  SshEndpoint Endpoint(std::string key_path, std::string password) const;
  TestServers servers_;
};

// A fresh ed25519 key without passphrase, written in OpenSSH form; returns its path.
std::string WriteNewPrivateKey(const TempDir& dir, const std::string& name);
// "<ssh-ed25519> <base64>" of a fresh key.
std::string NewPublicKeyEntry();

// Pids of the sshd processes serving this process's TCP connections to ssh_port.
std::set<pid_t> SshdProcessesServingUs(int ssh_port);
// Waits (bounded) until none of pids is running; true when they all ended.
bool WaitUntilGone(const std::set<pid_t>& pids);

}  // namespace pellory::testing
