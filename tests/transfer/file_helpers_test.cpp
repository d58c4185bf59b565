// The file helpers and export entry points against real files: what ReadFile refuses, paths
// from the page, and a process that ends on SIGTERM whatever its calls are doing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "backend_process.h"
#include "bridge/method_table.h"
#include "bridge_client.h"
#include "file_text.h"
#include "service/transfer/read_file.h"
#include "temp_dir.h"
#include "transfer_test_env.h"
#include "util/fnv1a.h"
#include "util/owned_fd.h"

namespace pellory::testing {
namespace {
namespace fs = std::filesystem;

std::string ErrorOf(const Result<std::string>& r) {
  return r.ok() ? "" : r.error().message;
}
std::string ErrorOf(const Status& s) {
  return s.ok() ? "" : s.error().message;
}

TEST(ReadFile, RefusesSpecialAndOversizedFilesWithoutBlocking) {
  DBService service;
  TempDir temp;
  const std::string fifo = (temp.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait forever
  const std::string big = (temp.path() / "big.sql").string();
  std::ofstream(big).put('x');
  fs::resize_file(big, transfer::kReadFileLimit + 1);  // sparse: nothing of it is read
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero is not a regular file"},
      {fifo, fifo + " is not a regular file"},
      {big, big + " is too large to read: 268435457 bytes, the limit is 256 MiB (268435456 bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(service.ReadFile(CallContext{}, c.path)), c.error) << c.path;
  }
}

TEST(ReadFile, BoundsWhatIsReadAndStopsWhenCancelled) {
  // /proc files report a size of 0 and still have content: the bound holds while reading.
  EXPECT_EQ(ErrorOf(transfer::ReadWholeFile({}, "/proc/self/maps", 16)),
            "/proc/self/maps is too large to read: more than 16 bytes, the limit is 16 bytes");
  auto maps = transfer::ReadWholeFile({}, "/proc/self/maps");
  ASSERT_TRUE(maps.ok());
  EXPECT_NE(maps->find("[stack]"), std::string::npos) << "read past the reported size";

  TempDir temp;
  const std::string path = (temp.path() / "a.sql").string();
  std::ofstream(path) << "SELECT 1;";
  std::stop_source stop;
  stop.request_stop();
  DBService service;
  EXPECT_EQ(ErrorOf(service.ReadFile(CallContext{stop.get_token()}, path)), "context canceled");
}

// Runs each test with a scratch working directory, so anything written relative to it shows.
class PagePaths : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    old_cwd_ = fs::current_path();
    fs::current_path(cwd_.path());
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    TransferTest::TearDown();
  }
  TempDir cwd_;
  TempDir out_;
  fs::path old_cwd_;
};

TEST_F(PagePaths, OnlyAbsolutePathsAreUsed) {
  db_.Run("CREATE TABLE t (id INT)");
  db_.Run("INSERT INTO t VALUES (1)");
  std::ofstream("x") << "here";  // a relative read must be refused even though the file exists

  struct EntryPoint {
    std::string name;
    std::string blank_error;
    std::function<std::string(const std::string& path)> run;  // the error text, "" when done
  };
  const EntryPoint entries[] = {
      {"ReadFile", "file path is empty",
       [&](const std::string& p) { return ErrorOf(service_.ReadFile(CallContext{}, p)); }},
      {"WriteFile", "file path is empty",
       [&](const std::string& p) { return ErrorOf(service_.WriteFile(p, "written")); }},
      {"ExportDatabaseToFile", "File path is empty",
       [&](const std::string& p) {
         return service_.ExportDatabaseToFile(CallContext{}, config_.id, p, {"t"}, "e1").error;
       }},
      {"ExportResultToFile", "file path is empty",
       [&](const std::string& p) {
         ResultExportRequest r;
         r.connectionId = config_.id;
         r.database = db_.name();
         r.query = "SELECT * FROM t";
         r.filePath = p;
         r.format = "csv";
         r.exportId = "e2";
         return service_.ExportResultToFile(CallContext{}, r).error;
       }},
      {"ExportQueryToFile", "file path is empty",
       [&](const std::string& p) {
         return service_
             .ExportQueryToFile(CallContext{}, config_.id, "SELECT * FROM t", p, "json", "e3")
             .error;
       }},
  };
  for (const auto& entry : entries) {
    const std::string absolute = (out_.path() / (entry.name + ".out")).string();
    std::ofstream(absolute) << "before";
    struct Case {
      std::string path;
      std::string error;
    };
    const Case cases[] = {
        {"", entry.blank_error},
        {"   ", entry.blank_error},
        {"rel/x.sql", "file path must be absolute: rel/x.sql"},
        {"./x", "file path must be absolute: ./x"},
        {"x", "file path must be absolute: x"},
        {absolute, ""},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(entry.run(c.path), c.error) << entry.name << " \"" << c.path << "\"";
    }
    if (entry.name != "ReadFile") {
      EXPECT_NE(Slurp(absolute), "before") << entry.name;
    }
  }
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(cwd_.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"x"}) << "nothing is written to the working directory";
  EXPECT_EQ(Slurp(cwd_.path() / "x"), "here");
}

// A loopback port that accepts connections and never answers: a MySQL client connecting to it
// waits for the server greeting until its 10 s login limit, and no cancellation reaches it.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    auto* raw = reinterpret_cast<sockaddr*>(&addr);
    if (::bind(fd_.get(), raw, size) != 0 || ::listen(fd_.get(), 8) != 0 ||
        ::getsockname(fd_.get(), raw, &size) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
    }
    port_ = ntohs(addr.sin_port);
  }
  unsigned short port() const { return port_; }
  // True once a client waits in the accept queue.
  bool AwaitClient(int timeout_ms) {
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1;
  }

 private:
  OwnedFd fd_;
  unsigned short port_ = 0;
};

TEST(BackendExit, SigtermEndsTheProcessWhileACallIsStuck) {
  SilentServer silent;
  TempDir data;
  auto backend = BackendProcess::Start(PELLORY_BIN, data.path().string());
  ASSERT_TRUE(backend.ok()) << backend.error().message;
  unsigned short port = (*backend)->port();
  auto page = BridgeClient::Connect(port, PageHeaders(port, (*backend)->token()));
  ASSERT_TRUE(page.ok()) << page.error().message;
  Json config = {{"id", "stuck"},       {"name", "stuck"},
                 {"host", "127.0.0.1"}, {"port", std::to_string(silent.port())},
                 {"user", "root"},      {"password", ""},
                 {"dbname", "d"}};
  (*page)->Send({{"type", "call"},
                 {"id", "c1"},
                 {"method", Fnv1a32(QualifiedMethodName("DBService", "Connect"))},
                 {"args", Json::array({config})}});
  ASSERT_TRUE(silent.AwaitClient(20000)) << "the Connect call never reached the server";

  // Well below the login limit: only an exit that does not wait for the stuck call is in time.
  auto status = (*backend)->StopWithin(std::chrono::seconds(6));
  ASSERT_TRUE(status.has_value()) << "still running 6 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace pellory::testing
