#include "private_mariadb.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace pellory::testing {
namespace {

// Starts `args` with standard output and error going to `log`; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

bool Run(const std::vector<std::string>& args, const std::string& log) {
  pid_t pid = Spawn(args, log);
  if (pid < 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A loopback port nobody listens on now; the launch tries again if it is taken meanwhile.
unsigned FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  unsigned port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

std::string UserName() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PrivateMariadb::PrivateMariadb(std::vector<std::string> options) : options_(std::move(options)) {
  const std::string dir = dir_.path().string();
  // Temporary tables in a folder of its own: two servers set up at once in the shared /tmp can
  // take the same temporary name and abort.
  std::filesystem::create_directory(dir + "/tmp");
  if (!Run({"mariadb-install-db", "--no-defaults", "--datadir=" + dir + "/data",
            "--user=" + UserName(), "--auth-root-authentication-method=normal", "--skip-test-db",
            "--tmpdir=" + dir + "/tmp"},
           dir + "/install.log")) {
    ADD_FAILURE() << "mariadb-install-db failed: " << FileText(dir + "/install.log");
    return;
  }
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = FreePort();
    if (!Launch()) Stop();
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "private MariaDB did not start: " << FileText(dir + "/error.log");
    return;
  }
  // Root keeps only the private socket; the test logs in as its own admin over TCP.
  bool made = RootSql(
      "SET @drop = (SELECT GROUP_CONCAT(CONCAT(QUOTE(User), '@', QUOTE(Host))) FROM mysql.user "
      "WHERE User = 'root' AND Host <> 'localhost');"
      "SET @drop = IF(@drop IS NULL, 'DO 0', CONCAT('DROP USER ', @drop));"
      "PREPARE s FROM @drop; EXECUTE s;"
      "CREATE USER 'pellory_private'@'127.0.0.1' IDENTIFIED BY 'private-secret';"
      "GRANT ALL PRIVILEGES ON *.* TO 'pellory_private'@'127.0.0.1' WITH GRANT OPTION;");
  if (!made) {
    ADD_FAILURE() << "cannot create the private server's admin user";
    Stop();
  }
}

PrivateMariadb::~PrivateMariadb() {
  Stop();
}

bool PrivateMariadb::Launch() {
  const std::string dir = dir_.path().string();
  std::vector<std::string> args = {"mariadbd",
                                   "--no-defaults",
                                   "--user=" + UserName(),
                                   "--datadir=" + dir + "/data",
                                   "--tmpdir=" + dir + "/tmp",
                                   "--bind-address=127.0.0.1",
                                   "--port=" + std::to_string(port_),
                                   "--socket=" + dir + "/s.sock",
                                   "--pid-file=" + dir + "/mariadbd.pid",
                                   "--log-error=" + dir + "/error.log",
                                   "--tmpdir=" + dir,
                                   "--skip-log-bin",
                                   "--innodb-buffer-pool-size=64M",
                                   "--skip-name-resolve"};
  args.insert(args.end(), options_.begin(), options_.end());
  pid_ = Spawn(args, dir + "/out.log");
  return pid_ > 0 && WaitReady();
}

bool PrivateMariadb::WaitReady() {
  const std::string dir = dir_.path().string();
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // it ended (a port taken meanwhile, say)
      return false;
    }
    if (Run({"mariadb-admin", "--no-defaults", "--socket=" + dir + "/s.sock", "-uroot",
             "--connect-timeout=1", "ping"},
            "/dev/null")) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void PrivateMariadb::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void PrivateMariadb::Freeze() const {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateMariadb::Thaw() const {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

bool PrivateMariadb::Restart() {
  Stop();
  if (Launch()) return true;
  Stop();
  return false;
}

bool PrivateMariadb::RootSql(const std::string& sql) const {
  const std::string dir = dir_.path().string();
  return Run({"mariadb", "--no-defaults", "--socket=" + dir + "/s.sock", "-uroot", "-e", sql},
             dir + "/sql.log");
}

}  // namespace pellory::testing
