// The stand-in payment server's commands, spoken to by the client library's
// own transport and logon over real TLS.
#include "sandbox/payment-server/payment_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/agent.h"
#include "client/inet_session.h"
#include "client/status.h"
#include "gtest/gtest.h"
#include "sandbox/testing/server_fixture.h"

namespace sandbox {
namespace {

using melvane::CAgent;

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    out.push_back(text.substr(start, lf - start));
  }
  return out;
}

std::string Sha1Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha1(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

class ServerCommandTest : public PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    server_->LoadFile(SAMPLE_DATA);
    ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), melvane::kSuccess);
    ASSERT_EQ(agent.LoginC("0755", "0000549999", "888888"), melvane::kSuccess) << agent.lastError;
  }
  // Posts a command with the session prefix; the payload or the detail.
  int Send(const char* command, const std::string& params, std::string& out) {
    const int status = agent.RequestWithLogon(command, params, out, 99, "while");
    if (status != melvane::kSuccess) out = agent.lastError;
    return status;
  }
  std::string Escape(const std::string& pos) {
    std::string out;
    for (char c : pos) {
      if (std::string(" ^&`{}|][\"<>\\%=:/").find(c) != std::string::npos) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%%%02X", static_cast<unsigned char>(c));
        out += hex;
      } else {
        out += c;
      }
    }
    return out;
  }
  // Runs a page loop; returns the pages' payloads after the position line.
  std::vector<std::string> AllPages(const char* command, const std::string& params, int count) {
    std::vector<std::string> pages;
    std::string pos;
    for (int guard = 0; guard < 100; ++guard) {
      std::string out;
      const std::string page = params + "&Count=" + std::to_string(count) + "&pos=" + Escape(pos);
      if (Send(command, page, out) != melvane::kSuccess) {
        ADD_FAILURE() << out;
        break;
      }
      const size_t lf = out.find('\n');
      pos = out.substr(0, lf);
      pages.push_back(out.substr(lf + 3));
      if (out[lf + 1] != 'Y') break;
    }
    return pages;
  }
  CAgent agent;
};

TEST_F(ServerCommandTest, SettledPagesFollowTheirPositions) {
  const std::string params = "BeginDate=20240301&EndDate=20240304&type=0&Version=1";
  const auto pages = AllPages("DirectQuerySettledOrderByPage", params, 2);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Fields(pages[0]).size(), 18u);
  EXPECT_EQ(Fields(pages[2]).size(), 9u);
  EXPECT_EQ(Fields(pages[0])[3], "0301000001");
  EXPECT_EQ(Fields(pages[2])[3], "0304000001");
}

struct TypeCase {
  int type;
  size_t fields;
  const char* eighth;  // the field after Fee
};

TEST_F(ServerCommandTest, RecordTypesChooseDateAndFields) {
  const std::vector<TypeCase> cases = {{0, 9, "20240301"},
                                       {1, 8, "\xbb\xe1\xd4\xb1\xb3\xe4\xd6\xb5"},
                                       {2, 10, "20240301"},
                                       {3, 9, "\xbb\xe1\xd4\xb1\xb3\xe4\xd6\xb5"}};
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    // 20240302 is the trade date of one order and the settlement date of two.
    const std::string params =
        "BeginDate=20240302&EndDate=20240302&type=" + std::to_string(c.type) + "&Version=1";
    const auto pages = AllPages("DirectQuerySettledOrderByPage", params, 100);
    ASSERT_EQ(pages.size(), 1u);
    const auto f = Fields(pages[0]);
    const size_t orders = c.type % 2 == 1 ? 2 : 1;
    ASSERT_EQ(f.size(), c.fields * orders);
    if (c.type % 2 == 1) {
      EXPECT_EQ(f[7], c.eighth);
    }
  }
}

TEST_F(ServerCommandTest, UnsettledAndRefundPages) {
  auto unsettled = AllPages("DirectQueryUnsettledOrderByPage", "", 2);
  ASSERT_EQ(unsettled.size(), 2u);
  EXPECT_EQ(Fields(unsettled[0] + unsettled[1]).size(), 12u);

  auto refunds =
      AllPages("DirectQueryRefundByDate", "BeginDate=20240301&EndDate=20240331&Version=1", 10);
  ASSERT_EQ(refunds.size(), 1u);
  const auto f = Fields(refunds[0]);
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(f[12], "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5");
}

TEST_F(ServerCommandTest, ForeignOrMalformedPositionIsRefused) {
  std::string out;
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "&Count=10&pos=S%20at%3D1", out), 99);
  EXPECT_EQ(Send("DirectQuerySettledOrderByPage",
                 "BeginDate=20240301&EndDate=20240304&type=0&Version=1&Count=0&pos=", out),
            99);
}

struct SingleCase {
  const char* name;
  std::string params;
  int status;
  size_t fields;
};

TEST_F(ServerCommandTest, SingleOrder) {
  const std::vector<SingleCase> cases = {
      {"settled", "Version=1&CoNo=0000549999&Date=20240301&BillNo=0301000002", 0, 5},
      {"settled, full", "Version=1&CoNo=Full&Date=20240301&BillNo=0301000002", 0, 11},
      {"unsettled", "Version=1&CoNo=0000549999&Date=20240310&BillNo=0310000001", 0, 5},
      {"another merchant's order", "Version=1&CoNo=0000549999&Date=20240304&BillNo=0304000101", 99,
       0},
      {"wrong date", "Version=1&CoNo=0000549999&Date=20240302&BillNo=0301000002", 99, 0},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_EQ(Send("DirectQuerySingleOrder", c.params, out), c.status) << out;
    if (c.status == 0) {
      EXPECT_EQ(Fields(out).size(), c.fields);
    }
  }
}

struct SettleCase {
  const char* name;
  const char* command;
  std::string params;
  int status;
  const char* newStatus;  // of the order afterwards; null when refused
  const char* amount;
};

TEST_F(ServerCommandTest, SettlePartSettleAndCancel) {
  const std::vector<SettleCase> cases = {
      {"settle", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=9224010000310001&Validate=Y", 0, "0", "260.00"},
      {"cancel", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000002&RefNo=9224010000310002&Validate=N", 0, "1", "19.90"},
      {"part amount too large", "DirectSettlePartOrder",
       "CoNo=0000549999&BillNo=0311000001&RefNo=9224010000311001&PartAmount=720.01", 99, nullptr,
       nullptr},
      {"part", "DirectSettlePartOrder",
       "CoNo=0000549999&BillNo=0311000001&RefNo=9224010000311001&PartAmount=500.5", 0, "2",
       "500.50"},
      {"already settled", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=9224010000310001&Validate=Y", 99, nullptr, nullptr},
      {"wrong reference", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=1&Validate=Y", 99, nullptr, nullptr},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_EQ(Send(c.command, c.params, out), c.status) << out;
    if (c.newStatus == nullptr) continue;
    const SettledOrder last = server_->Settled().back();
    EXPECT_EQ(last.status, c.newStatus);
    EXPECT_EQ(last.amount, c.amount);
  }
  EXPECT_TRUE(server_->Unsettled().empty());
}

TEST_F(ServerCommandTest, RefundChecksTheVerificationCode) {
  const std::string desc = "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5";  // "客户退货"
  auto vcode = [&](const std::string& key, const std::string& amount) {
    return Sha1Hex(agent.SerialNo + key + agent.ClientNo + "0755" + "0000549999" + "20240301" +
                   "0301000001" + amount + desc);
  };
  auto params = [&](const std::string& amount, const std::string& code) {
    return "Date=20240301&BillNo=0301000001&Amount=" + amount + "&Desc=" + desc + "&VCode=" + code;
  };
  std::string out;
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("wrong key", "28.00")), out), 99);
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("Rk7731", "28.01")), out), 99);
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("Rk7731", "28.00")), out), 0) << out;
  EXPECT_EQ(Send("DirectRefund", params("100.01", vcode("Rk7731", "100.01")), out), 99);
  EXPECT_EQ(Send("DirectRefund", params("100.00", vcode("Rk7731", "100.00")), out), 0) << out;

  const auto refunds = server_->Refunds();
  ASSERT_EQ(refunds.size(), 3u);
  EXPECT_EQ(refunds[1].refundAmount, "28.00");
  EXPECT_EQ(refunds[1].refundDesc, desc);
  EXPECT_EQ(refunds[2].refundAmount, "100.00");
  EXPECT_EQ(server_->Settled()[0].status, "3");
}

TEST_F(ServerCommandTest, ExpiredSessionsAnswerR) {
  server_->ExpireSessions();
  server_->ClearRequests();
  const std::string old = agent.SerialNo;
  std::string out;
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "&Count=10&pos=", out), 0) << out;
  EXPECT_NE(agent.SerialNo, old);
  ASSERT_GE(server_->Requests().size(), 2u);
  EXPECT_EQ(server_->Requests()[1].command, "DirectEnter");
}

// A request that goes out on the client library's own transport.
int PostBody(const std::string& host, int port, const std::string& body, std::string& answer) {
  melvane::CInetSession session("", std::to_string(port), 1);
  return session.PostCommand(host, "Corvina/BaseHttp.dll?DirectEnter", body, answer);
}

TEST_F(PaymentServerTest, IdleConnectionsHoldUpNoOneElse) {
  // Connections that never start their handshake, more than any pool of
  // threads the server might have had.
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    idle.push_back(fd);
  }
  std::string answer;
  EXPECT_EQ(PostBody("127.0.0.1", server_->port(), "", answer), 1) << answer;
  // Served while every idle connection is still waiting: none of them has
  // been given up (read to its end) to make room.
  for (int fd : idle) {
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK), -1);
    EXPECT_EQ(errno, EAGAIN);
    close(fd);
  }
}

TEST_F(PaymentServerTest, BodiesOverTheLimitAreRefusedAndTheRecordIsBounded) {
  std::string answer;
  EXPECT_EQ(PostBody("127.0.0.1", server_->port(),
                     std::string(PaymentServer::kMaxBodyBytes + 1, 'x'), answer),
            0);
  EXPECT_EQ(answer, "Request Failured with code: 413");
  EXPECT_TRUE(server_->Requests().empty());

  const size_t large = PaymentServer::kMaxBodyBytes;
  const size_t kept = PaymentServer::kMaxRecordedBytes / large;
  for (size_t i = 0; i < kept + 4; ++i) {
    ASSERT_EQ(PostBody("127.0.0.1", server_->port(), std::string(large, 'a' + i % 26), answer), 1)
        << answer;
  }
  const std::vector<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), kept);
  // The latest, oldest first.
  EXPECT_EQ(requests.front().body[0], 'a' + 4 % 26);
  EXPECT_EQ(requests.back().body[0], static_cast<char>('a' + (kept + 3) % 26));
}

// The program, in a process of its own, whose memory is read from outside.
class ServerProgram {
 public:
  ServerProgram() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // Under AddressSanitizer freed memory is held back a while; let it go
    // soon, so that what is measured is what the server keeps.
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=4";
    if (const char* old = getenv("ASAN_OPTIONS")) asan += std::string(":") + old;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      putenv(asan.data());
      execl(PAYMENT_SERVER, PAYMENT_SERVER, "--host", "127.0.0.1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512];
    while (std::fgets(line, sizeof(line), lines) != nullptr) {
      int port = 0;
      char path[400];
      if (std::sscanf(line, "payment server listening on https://127.0.0.1:%d/", &port) == 1) {
        port_ = port;
      } else if (std::sscanf(line, "trust it with SSL_CERT_FILE=%399s", path) == 1) {
        caFile_ = path;
      } else if (std::strncmp(line, "signed sample notification:", 27) == 0) {
        break;
      }
    }
    std::fclose(lines);
    if (port_ == 0 || caFile_.empty()) throw std::runtime_error("the server did not start");
  }
  ~ServerProgram() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  const std::string& caFile() const { return caFile_; }
  // The most memory the process has held so far, in bytes.
  long PeakMemory() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string caFile_;
};

TEST(ServerProgramTest, RemovesItsFilesWhenStopped) {
  std::string folder;
  {
    ServerProgram server;
    folder = server.caFile().substr(0, server.caFile().rfind('/'));
    EXPECT_EQ(access(folder.c_str(), F_OK), 0);
  }
  EXPECT_NE(access(folder.c_str(), F_OK), 0) << folder;
}

// The program's exit status for the arguments, its output dropped.
int ProgramStatus(std::vector<const char*> args) {
  args.insert(args.begin(), PAYMENT_SERVER);
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(PAYMENT_SERVER, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerProgramTest, RefusesWhatItCannotServe) {
  const std::vector<std::vector<const char*>> cases = {
      {"--port", "0"},
      {"--port", "65536"},
      {"--data"},
      {"--bogus", "x"},
      {"--host", "::2"},
      {"--host", "10.0.0.1"},
      {"--host", "127.0.0.1", "--port"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* arg : c) line += std::string(arg) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(ProgramStatus(c), 2);
  }
}

TEST(ServerMemoryTest, StaysBoundedUnderAStreamOfLargeRequests) {
  ServerProgram server;
  EnvironmentSetting certFile("SSL_CERT_FILE", server.caFile().c_str());
  EnvironmentSetting noProxy("NO_PROXY", "127.0.0.0/8");
  std::string answer;
  ASSERT_EQ(PostBody("127.0.0.1", server.port(), "", answer), 1) << answer;
  const long before = server.PeakMemory();
  ASSERT_GT(before, 0);
  // 96 MB in bodies as large as taken, and as many again refused.
  const std::string body(PaymentServer::kMaxBodyBytes, 'x');
  const std::string tooLarge(PaymentServer::kMaxBodyBytes + 1, 'x');
  for (int i = 0; i < 96; ++i) {
    ASSERT_EQ(PostBody("127.0.0.1", server.port(), body, answer), 1) << answer;
    ASSERT_EQ(PostBody("127.0.0.1", server.port(), tooLarge, answer), 0);
  }
  const long grown = server.PeakMemory() - before;
  EXPECT_LT(grown, 48L << 20) << "the server grew by " << (grown >> 20) << " MB";
}

TEST(ServerDataTest, BadLinesAreNamed) {
  TestCa ca;
  const Credentials creds = ca.Issue("127.0.0.1");
  PaymentServer server(creds.cert.get(), creds.key.get());
  char path[] = "/tmp/payment-data-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text = "merchant\t0755\t1\t2\t3\nunsettled\ttoo\tfew\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  try {
    server.LoadFile(path);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(":2:"), std::string::npos) << e.what();
  }
  unlink(path);
}

}  // namespace
}  // namespace sandbox
