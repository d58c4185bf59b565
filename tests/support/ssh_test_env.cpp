/*
 * Gives SSH tests their server settings, throwaway ed25519 keys and a view of the server's
 * processes. The last part works through Linux's /proc: SshdProcessesServingUs matches both ends
 * of a TCP connection and finds who holds the server's end, so sshd must run on the same machine.
 * Call it while the connection is open, then close the connection and pass the pids to
 * WaitUntilGone to see that the server side ended too.
 */
#include "ssh_test_env.h"

#include "server_env.h"
#include "util/owned_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace pellory::testing {
namespace {

// One row of /proc/net/tcp. The inode stays text because it is compared with the names of /proc fd
// links.
struct TcpEntry {
  int local_port;
  int remote_port;
  std::string inode;
};

// Covers IPv4 sockets; those listed in /proc/net/tcp6 are not read.
std::vector<TcpEntry> ReadTcpTable() {
  std::vector<TcpEntry> entries;
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    auto port_of = [](const std::string& address) {
      // Ports are hexadecimal after the colon: "0100007F:0016" gives 0x16, which is 22.
      return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
    };
    entries.push_back({port_of(local), port_of(remote), inode});
  }
  return entries;
}

// Gives an empty set when the folder can't be opened, as with another user's process.
std::set<std::string> SocketInodesOf(const std::string& fd_dir) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fd_dir, ec)) {
    std::error_code link_ec;
    std::string target = std::filesystem::read_symlink(entry.path(), link_ec).string();
    if (!link_ec && target.rfind("socket:[", 0) == 0) {
      // Cuts the number out of the link text: "socket:[12345]" has 14 characters, so 5 are taken
      // from position 8.
      inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  return inodes;
}

bool Running(pid_t pid) {
  // Read with plain system calls: a process that ends during the read fails it with ESRCH, which
  // the standard streams turn into an exception.
  OwnedFd stat(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!stat.valid()) return false;
  char buffer[512];
  ssize_t n = ::read(stat.get(), buffer, sizeof buffer);
  if (n <= 0) return false;
  std::string_view content(buffer, static_cast<size_t>(n));
  // The process name stands in parentheses and may itself contain ')' or spaces, so the last ')'
  // is the reliable mark. In "42 (sshd) S 1" it is at 8 and the state at 10. A zombie (Z) has
  // ended and merely waits to be reaped, so it doesn't count as running.
  auto close = content.rfind(')');
  return close != std::string_view::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

}  // namespace

void SshServerTest::SetUp() {
  // The values fill TestServers by position and all are strings, so a swapped pair would still
  // compile; keep the order of the struct's fields.
  servers_ =
      TestServers{Env("PELLORY_TEST_SSH_HOST"),           Env("PELLORY_TEST_SSH_PORT"),
                  Env("PELLORY_TEST_SSH_USER"),           Env("PELLORY_TEST_SSH_PASSWORD"),
                  Env("PELLORY_TEST_SSH_KEY_ED25519"),    Env("PELLORY_TEST_SSH_KEY_RSA"),
                  Env("PELLORY_TEST_SSH_KEY_RSA_PEM"),    Env("PELLORY_TEST_SSH_KEY_ENCRYPTED"),
                  Env("PELLORY_TEST_SSH_KEY_PASSPHRASE"), Env("PELLORY_TEST_SSH_KNOWN_HOSTS"),
                  Env("PELLORY_TEST_MYSQL_HOST"),         Env("PELLORY_TEST_MYSQL_PORT"),
                  Env("PELLORY_TEST_MYSQL_USER"),         Env("PELLORY_TEST_MYSQL_PASSWORD"),
                  Env("PELLORY_TEST_MYSQL_DATABASE")};
  // Env records a failure and carries on, so all missing variables are reported before this stops
  // the test.
  ASSERT_FALSE(HasFailure()) << "test servers are not available";
  ::setenv("PELLORY_SSH_KNOWN_HOSTS", servers_.known_hosts.c_str(), 1);
}

SshEndpoint SshServerTest::Endpoint(std::string key_path, std::string password) const {
  return SshEndpoint{servers_.ssh_host, servers_.ssh_port, servers_.ssh_user, std::move(key_path),
                     std::move(password)};
}

// ASSERT_ macros need a void function, so a failure is recorded with EXPECT_ and the path is
// returned regardless.
std::string WriteNewPrivateKey(const TempDir& dir, const std::string& name) {
  ssh_key key = nullptr;
  EXPECT_EQ(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key), SSH_OK);
  std::string path = (dir.path() / name).string();
  EXPECT_EQ(ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, path.c_str()), SSH_OK);
  ssh_key_free(key);
  return path;
}

std::string NewPublicKeyEntry() {
  ssh_key key = nullptr;
  EXPECT_EQ(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key), SSH_OK);
  char* base64 = nullptr;
  EXPECT_EQ(ssh_pki_export_pubkey_base64(key, &base64), SSH_OK);
  std::string entry = std::string("ssh-ed25519 ") + (base64 ? base64 : "");
  // libssh allocated this text, so libssh's own function frees it.
  ssh_string_free_char(base64);
  ssh_key_free(key);
  return entry;
}

std::set<pid_t> SshdProcessesServingUs(int ssh_port) {
  const auto table = ReadTcpTable();
  const auto own = SocketInodesOf("/proc/self/fd");
  std::set<int> our_ports;
  for (const auto& entry : table) {
    if (entry.remote_port == ssh_port && own.count(entry.inode)) our_ports.insert(entry.local_port);
  }
  std::set<std::string> server_inodes;
  for (const auto& entry : table) {
    // The server's row mirrors ours: if we hold 50000 to 2222, it shows 2222 to 50000. Inode 0
    // marks a socket no process holds any more, such as one in TIME_WAIT.
    if (entry.local_port == ssh_port && our_ports.count(entry.remote_port) && entry.inode != "0") {
      server_inodes.insert(entry.inode);
    }
  }
  std::set<pid_t> pids;
  if (server_inodes.empty()) return pids;
  std::error_code ec;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = process.path().filename().string();
    // Folders with purely numeric names are the processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const auto& inode : SocketInodesOf(process.path().string() + "/fd")) {
      // Several processes can hold the same socket after a fork; each of them is collected.
      if (server_inodes.count(inode)) pids.insert(static_cast<pid_t>(std::stoi(name)));
    }
  }
  return pids;
}

// An empty set counts as gone at once, so check first that pids were found. Polls because the
// processes need not be our children, which waitpid would require.
bool WaitUntilGone(const std::set<pid_t>& pids) {
  // Bounded so a leak fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (;;) {
    bool any = false;
    for (pid_t pid : pids) any = any || Running(pid);
    if (!any) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace pellory::testing
