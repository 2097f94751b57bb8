// The stand-in payment server's commands, spoken to over real TLS through
// the project's HTTP layer, as the bank's server is spoken to on the wire.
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/inet/inet.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/wire.h"

namespace sandbox {
namespace {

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

// Where the server takes its commands, each named by the query.
constexpr char kCommandPath[] = "Corvina/BaseHttp.dll?";

struct Reply {
  long status = 0;  // HTTP status
  std::string body;
};

// Posts body as command to the server on 127.0.0.1 at port, over HTTPS with
// the certificate checked against SSL_CERT_FILE, with further header lines.
// Throws inet::Error when no answer comes.
Reply Post(int port, const std::string& command, const std::string& body,
           const std::string& headers = "") {
  inet::SessionOptions options;
  options.access = inet::AccessType::kDirect;
  const inet::Session session(options);
  const inet::Connection connection(session, "127.0.0.1", static_cast<std::uint16_t>(port));
  inet::Request request(connection, "POST", std::string(kCommandPath) + command, inet::kFlagSecure);
  request.Send(body, headers);
  Reply reply;
  reply.status = request.StatusCode();
  char chunk[4096];
  for (size_t n; (n = request.Read(chunk, sizeof(chunk))) > 0;) reply.body.append(chunk, n);
  return reply;
}

// Logged on as kMerchant, with the sample data loaded.
class ServerCommandTest : public PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    server_->LoadFile(SAMPLE_DATA);
    LogOn();
  }
  // The answer to command, posted to the fixture's server.
  std::string Answer(const std::string& command, const std::string& body) {
    const Reply reply = Post(server_->port(), command, body);
    EXPECT_EQ(reply.status, 200) << command;
    return reply.body;
  }
  // DirectEnter hands out a client number and a serial number.
  void Enter() {
    const std::string enter = Answer("DirectEnter", "");
    ASSERT_EQ(enter.compare(0, 2, "Y\n"), 0) << enter;
    const std::vector<std::string> numbers = Fields(enter.substr(2));
    ASSERT_EQ(numbers.size(), 2u) << enter;
    clientNo = numbers[0];
    serialNo = numbers[1];
    ASSERT_FALSE(clientNo.empty());
    ASSERT_FALSE(serialNo.empty());
  }
  // DirectLogonC ties the numbers to the merchant.
  void LogOn() {
    Enter();
    ASSERT_EQ(Answer("DirectLogonC", "BranchID=" + kMerchant.branchId + "&CoNo=" + kMerchant.coNo +
                                         "&Pwd=" + kMerchant.pwd + "&" + Session()),
              "Y\n");
  }
  std::string Session() const { return "ClientNo=" + clientNo + "&SerialNo=" + serialNo; }
  // Posts a command with the session in front of params; the whole answer.
  std::string Send(const std::string& command, const std::string& params) {
    return Answer(command, Session() + "&" + params);
  }
  // Runs a page loop, each page asking from the position the one before
  // gave; returns the pages' records.
  std::vector<std::string> AllPages(const char* command, const std::string& params, int count) {
    std::vector<std::string> pages;
    std::string pos;
    for (int guard = 0; guard < 100; ++guard) {
      std::string page = "Count=" + std::to_string(count) + "&pos=" + EscapePosition(pos);
      if (!params.empty()) page = params + "&" + page;
      // "Y", the next position, whether more pages follow, then the records.
      const std::string answer = Send(command, page);
      const std::vector<std::string> head = Fields(answer);
      if (head.size() < 3 || head[0] != "Y" || (head[2] != "Y" && head[2] != "N")) {
        ADD_FAILURE() << answer;
        break;
      }
      pos = head[1];
      pages.push_back(answer.substr(head[0].size() + head[1].size() + head[2].size() + 3));
      if (head[2] != "Y") break;
    }
    return pages;
  }
  std::string clientNo;
  std::string serialNo;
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
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "Count=10&pos=S%20at%3D1")[0], 'N');
  EXPECT_EQ(Send("DirectQuerySettledOrderByPage",
                 "BeginDate=20240301&EndDate=20240304&type=0&Version=1&Count=0&pos=")[0],
            'N');
}

struct SingleCase {
  const char* name;
  std::string params;
  char flag;
  size_t fields;
};

TEST_F(ServerCommandTest, SingleOrder) {
  const std::vector<SingleCase> cases = {
      {"settled", "Version=1&CoNo=0000549999&Date=20240301&BillNo=0301000002", 'Y', 5},
      {"settled, full", "Version=1&CoNo=Full&Date=20240301&BillNo=0301000002", 'Y', 11},
      {"unsettled", "Version=1&CoNo=0000549999&Date=20240310&BillNo=0310000001", 'Y', 5},
      {"another merchant's order", "Version=1&CoNo=0000549999&Date=20240304&BillNo=0304000101", 'N',
       0},
      {"wrong date", "Version=1&CoNo=0000549999&Date=20240302&BillNo=0301000002", 'N', 0},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Send("DirectQuerySingleOrder", c.params);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], c.flag) << answer;
    if (c.flag == 'Y') {
      EXPECT_EQ(Fields(answer.substr(2)).size(), c.fields);
    }
  }
}

struct SettleCase {
  const char* name;
  const char* command;
  std::string params;
  const char* answer;     // "Y\n"; null: refused
  const char* newStatus;  // of the order afterwards; null when refused
  const char* amount;
};

TEST_F(ServerCommandTest, SettlePartSettleAndCancel) {
  const std::vector<SettleCase> cases = {
      {"settle", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=9224010000310001&Validate=Y", "Y\n", "0", "260.00"},
      {"cancel", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000002&RefNo=9224010000310002&Validate=N", "Y\n", "1", "19.90"},
      {"part amount too large", "DirectSettlePartOrder",
       "CoNo=0000549999&BillNo=0311000001&RefNo=9224010000311001&PartAmount=720.01", nullptr,
       nullptr, nullptr},
      {"part", "DirectSettlePartOrder",
       "CoNo=0000549999&BillNo=0311000001&RefNo=9224010000311001&PartAmount=500.5", "Y\n", "2",
       "500.50"},
      {"already settled", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=9224010000310001&Validate=Y", nullptr, nullptr,
       nullptr},
      {"wrong reference", "DirectSettleOrder",
       "CoNo=0000549999&BillNo=0310000001&RefNo=1&Validate=Y", nullptr, nullptr, nullptr},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Send(c.command, c.params);
    if (c.answer != nullptr) {
      EXPECT_EQ(answer, c.answer);
    } else {
      EXPECT_EQ(answer[0], 'N') << answer;
    }
    if (c.newStatus == nullptr) continue;
    const SettledOrder last = server_->Settled().back();
    EXPECT_EQ(last.status, c.newStatus);
    EXPECT_EQ(last.amount, c.amount);
  }
  EXPECT_TRUE(server_->Unsettled().empty());
}

TEST_F(ServerCommandTest, RefundChecksTheVerificationCode) {
  const std::string desc = "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5";  // "客户退货"
  // Over the session's numbers, the merchant's refund key and the refund.
  auto vcode = [&](const std::string& key, const std::string& amount) {
    return Sha1Hex(serialNo + key + clientNo + "0755" + "0000549999" + "20240301" + "0301000001" +
                   amount + desc);
  };
  auto params = [&](const std::string& amount, const std::string& code) {
    return "Date=20240301&BillNo=0301000001&Amount=" + amount + "&Desc=" + desc + "&VCode=" + code;
  };
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("wrong key", "28.00")))[0], 'N');
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("Rk7731", "28.01")))[0], 'N');
  EXPECT_EQ(Send("DirectRefund", params("28.00", vcode("Rk7731", "28.00"))), "Y\n");
  EXPECT_EQ(Send("DirectRefund", params("100.01", vcode("Rk7731", "100.01")))[0], 'N');
  EXPECT_EQ(Send("DirectRefund", params("100.00", vcode("Rk7731", "100.00"))), "Y\n");

  const auto refunds = server_->Refunds();
  ASSERT_EQ(refunds.size(), 3u);
  EXPECT_EQ(refunds[1].refundAmount, "28.00");
  EXPECT_EQ(refunds[1].refundDesc, desc);
  EXPECT_EQ(refunds[2].refundAmount, "100.00");
  EXPECT_EQ(server_->Settled()[0].status, "3");
}

TEST_F(ServerCommandTest, ExpiredSessionsAnswerR) {
  const std::string old = Session();
  server_->ExpireSessions();
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "Count=10&pos="), "R\n");
  EXPECT_EQ(Send("DirectExit", ""), "R\n");
  // A new logon gets new numbers, and they serve.
  LogOn();
  EXPECT_NE(Session(), old);
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "Count=10&pos=").compare(0, 2, "Y\n"), 0);
}

TEST_F(ServerCommandTest, LogonTakesOnlyNumbersHandedOutTogether) {
  const std::string otherSerial = serialNo;
  Enter();
  const std::string mixed = "ClientNo=" + clientNo + "&SerialNo=" + otherSerial;
  EXPECT_EQ(Answer("DirectLogonC", "BranchID=0755&CoNo=0000549999&Pwd=888888&" + mixed)[0], 'N');
  // Refused: the new numbers serve no command.
  EXPECT_EQ(Send("DirectQueryUnsettledOrderByPage", "Count=10&pos="), "R\n");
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
  EXPECT_EQ(Post(server_->port(), "DirectEnter", "").status, 200);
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
  EXPECT_EQ(Post(server_->port(), "DirectEnter", std::string(PaymentServer::kMaxBodyBytes + 1, 'x'))
                .status,
            413);
  EXPECT_TRUE(server_->Requests().empty());

  // Bodies a little under the limit, so that with the rest of their requests
  // exactly so many fit the bound.
  const size_t large = PaymentServer::kMaxBodyBytes - 4096;
  const size_t kept = PaymentServer::kMaxRecordedBytes / PaymentServer::kMaxBodyBytes;
  for (size_t i = 0; i < kept + 4; ++i) {
    ASSERT_EQ(Post(server_->port(), "DirectEnter", std::string(large, 'a' + i % 26)).status, 200);
  }
  const std::vector<RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), kept);
  // The latest, oldest first.
  EXPECT_EQ(requests.front().body[0], 'a' + 4 % 26);
  EXPECT_EQ(requests.back().body[0], static_cast<char>('a' + (kept + 3) % 26));
}

TEST_F(PaymentServerTest, HeadersCountTowardsTheRecordsBound) {
  // Requests whose headers are a fifth of what they bring, until twice the
  // bound has been sent: counted by their bodies alone, more of them would
  // be kept than the bound allows.
  std::string filler;
  for (int h = 0; h < 16; ++h) {
    filler += "X-Filler-" + std::to_string(h) + ": " + std::string(8000, 'f') + "\r\n";
  }
  const std::string body(filler.size() * 4, 'b');
  const size_t sent = PaymentServer::kMaxRecordedBytes / (body.size() + filler.size()) * 2;
  for (size_t i = 0; i < sent; ++i) {
    const std::string number = "X-Number: " + std::to_string(i) + "\r\n";
    ASSERT_EQ(Post(server_->port(), "DirectEnter", body, filler + number).status, 200) << i;
  }
  const std::vector<RecordedRequest> requests = server_->Requests();
  size_t texts = 0;
  for (const RecordedRequest& r : requests) {
    texts += r.target.size() + r.body.size();
    for (const auto& h : r.headers) texts += h.first.size() + h.second.size();
  }
  EXPECT_LE(texts, PaymentServer::kMaxRecordedBytes);
  // The latest ones, each whole.
  ASSERT_GE(requests.size(), 2u);
  for (size_t k = 0; k < requests.size(); ++k) {
    const RecordedRequest& r = requests[requests.size() - 1 - k];
    const auto number = r.headers.find("X-Number");
    ASSERT_NE(number, r.headers.end());
    EXPECT_EQ(number->second, std::to_string(sent - 1 - k));
    EXPECT_EQ(r.headers.count("X-Filler-15"), 1u);
    EXPECT_EQ(r.body, body);
  }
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
  ASSERT_EQ(Post(server.port(), "DirectEnter", "").status, 200);
  const long before = server.PeakMemory();
  ASSERT_GT(before, 0);
  // 96 MB in bodies as large as taken, and as many again refused.
  const std::string body(PaymentServer::kMaxBodyBytes, 'x');
  const std::string tooLarge(PaymentServer::kMaxBodyBytes + 1, 'x');
  for (int i = 0; i < 96; ++i) {
    ASSERT_EQ(Post(server.port(), "DirectEnter", body).status, 200);
    ASSERT_EQ(Post(server.port(), "DirectEnter", tooLarge).status, 413);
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
