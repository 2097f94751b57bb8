#include "sandbox/payment-server/payment_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <list>
#include <queue>
#include <random>
#include <sstream>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr char kPath[] = "/Corvina/BaseHttp.dll";
constexpr char kContentType[] = "text/plain; charset=GBK";
// Connections the system keeps for the server until it takes them.
constexpr int kListenQueue = 1024;

// The server's own texts, in GBK.
// "商户号或密码错误"
constexpr char kBadLogon[] = "\xc9\xcc\xbb\xa7\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";
// "会话无效"
constexpr char kBadSession[] = "\xbb\xe1\xbb\xb0\xce\xde\xd0\xa7";
// "分行号错误"
constexpr char kBadBranch[] = "\xb7\xd6\xd0\xd0\xba\xc5\xb4\xed\xce\xf3";
// "订单不存在"
constexpr char kNoSuchOrder[] = "\xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda";
// "订单状态不允许此操作"
constexpr char kWrongState[] =
    "\xb6\xa9\xb5\xa5\xd7\xb4\xcc\xac\xb2\xbb\xd4\xca\xd0\xed\xb4\xcb\xb2\xd9\xd7\xf7";
// "金额无效"
constexpr char kBadAmount[] = "\xbd\xf0\xb6\xee\xce\xde\xd0\xa7";
// "校验码错误"
constexpr char kBadVCode[] = "\xd0\xa3\xd1\xe9\xc2\xeb\xb4\xed\xce\xf3";
// "退款金额超过可退金额"
constexpr char kRefundTooLarge[] =
    "\xcd\xcb\xbf\xee\xbd\xf0\xb6\xee\xb3\xac\xb9\xfd\xbf\xc9\xcd\xcb\xbd\xf0\xb6\xee";
// "查询位置无效"
constexpr char kBadPosition[] = "\xb2\xe9\xd1\xaf\xce\xbb\xd6\xc3\xce\xde\xd0\xa7";
// "请求参数不完整"
constexpr char kMissingField[] = "\xc7\xeb\xc7\xf3\xb2\xce\xca\xfd\xb2\xbb\xcd\xea\xd5\xfb";
// "未知命令"
constexpr char kUnknownCommand[] = "\xce\xb4\xd6\xaa\xc3\xfc\xc1\xee";
// "记录数无效"
constexpr char kBadCount[] = "\xbc\xc7\xc2\xbc\xca\xfd\xce\xde\xd0\xa7";

// Every answer is a flag, one separator character and what the flag carries;
// a refusal ends its message with a line feed.
std::string Yes(const std::string& payload) { return "Y\n" + payload; }
std::string No(const std::string& message) { return "N" + message + "\n"; }
std::string Expired() { return "R\n"; }

std::string Lines(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += f + "\n";
  return out;
}

const std::string* Field(const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& key) {
  for (const auto& kv : fields) {
    if (kv.first == key) return &kv.second;
  }
  return nullptr;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An amount in cents; -1 when the text is no plain decimal amount.
long long Cents(const std::string& text) {
  long long whole = 0;
  size_t i = 0;
  if (text.empty()) return -1;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > 1000000000000LL) return -1;
  }
  if (i == 0) return -1;
  long long cents = 0;
  if (i < text.size()) {
    if (text[i] != '.') return -1;
    const std::string frac = text.substr(i + 1);
    if (frac.empty() || frac.size() > 2) return -1;
    for (char c : frac) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    }
    cents = std::stoll(frac) * (frac.size() == 1 ? 10 : 1);
  }
  return whole * 100 + cents;
}

std::string Amount(long long cents) {
  char text[32];
  std::snprintf(text, sizeof(text), "%lld.%02lld", cents / 100, cents % 100);
  return text;
}

std::string Now(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof(text), format, &local);
  return text;
}

std::string Sha1Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 failed");
  }
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// The position token of a page: the key of the first record not yet sent,
// and which query it belongs to. It carries characters that must travel
// escaped.
std::string Token(char kind, const std::string& cursor, const std::string& query) {
  return std::string(1, kind) + " at=" + cursor + "&q=" + query;
}

// The cursor of a token from the same kind of query ("" for the first page);
// false when it is none.
bool ParseToken(const std::string& token, char kind, const std::string& query,
                std::string& cursor) {
  cursor.clear();
  if (token.empty()) return true;
  const std::string prefix = std::string(1, kind) + " at=";
  const std::string suffix = "&q=" + query;
  if (token.compare(0, prefix.size(), prefix) != 0 ||
      token.size() < prefix.size() + suffix.size() ||
      token.compare(token.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  cursor = token.substr(prefix.size(), token.size() - prefix.size() - suffix.size());
  return !cursor.empty();
}

bool AllDigits(const std::string& text, size_t most) {
  return !text.empty() && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number a page starts from: none for the first page, else the cursor's.
bool ParseCursor(const std::string& cursor, unsigned long long& start) {
  start = 0;
  if (cursor.empty()) return true;
  if (!AllDigits(cursor, 18)) return false;
  start = std::stoull(cursor);
  return true;
}

// The page answer: next position, more-pages flag, separator, records.
std::string PageAnswer(char kind, unsigned long long next, const std::string& query, bool more,
                       const std::string& records) {
  return Yes(Token(kind, std::to_string(next), query) + "\n" + (more ? "Y" : "N") + "\n" + records);
}

// A page of up to count records of the dates from begin to end, in the order
// the records came, from the one numbered start on: the lists of the dates
// are merged, so a page costs its records and the number of its dates,
// however many records are held. Gives the numbers of the page's records,
// the number the next page starts from and whether any records remain.
std::vector<size_t> DatePage(const std::map<std::string, std::vector<size_t>>& byDate,
                             const std::string& begin, const std::string& end,
                             unsigned long long start, size_t count, unsigned long long& next,
                             bool& more) {
  using Run = std::pair<std::vector<size_t>::const_iterator, std::vector<size_t>::const_iterator>;
  const auto later = [](const Run& a, const Run& b) { return *a.first > *b.first; };
  std::priority_queue<Run, std::vector<Run>, decltype(later)> runs(later);
  for (auto date = byDate.lower_bound(begin); date != byDate.end() && date->first <= end; ++date) {
    const auto first = std::lower_bound(date->second.begin(), date->second.end(), start);
    if (first != date->second.end()) runs.push({first, date->second.end()});
  }
  std::vector<size_t> page;
  next = start;
  while (page.size() < count && !runs.empty()) {
    Run run = runs.top();
    runs.pop();
    page.push_back(*run.first);
    next = *run.first + 1;
    if (++run.first != run.second) runs.push(run);
  }
  more = !runs.empty();
  if (more) next = *runs.top().first;
  return page;
}

bool ParseCount(const std::string* text, size_t& count) {
  if (text == nullptr || text->empty() || text->size() > 4 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  count = std::stoul(*text);
  return count >= 1;
}

// Runs each connection on a thread of its own, up to a bound; beyond it
// connections wait for a thread to finish. A client that connects and sends
// nothing then holds up its own thread only, until the read time-out.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(int most) : most_(most) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mu_);
    Reap();
    if (running_ >= most_) {
      waiting_.push_back(std::move(task));
      return;
    }
    workers_.emplace_back();
    Worker& worker = workers_.back();
    worker.owner = this;
    worker.task = std::move(task);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Small stacks, so that many connections fit a 32-bit process too.
    pthread_attr_setstacksize(&attr, kStackBytes);
    const int failed = pthread_create(&worker.thread, &attr, &ConnectionThreads::Run, &worker);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
      // No thread to be had: the connection waits for one that ends.
      waiting_.push_back(std::move(worker.task));
      workers_.pop_back();
      return;
    }
    ++running_;
  }

  void shutdown() override {
    std::unique_lock<std::mutex> lock(mu_);
    idle_.wait(lock, [this] { return running_ == 0; });
    Reap();
  }

 private:
  static constexpr size_t kStackBytes = 512 * 1024;

  struct Worker {
    ConnectionThreads* owner = nullptr;
    pthread_t thread{};
    std::function<void()> task;
    bool done = false;
  };

  static void* Run(void* arg) {
    Worker& worker = *static_cast<Worker*>(arg);
    ConnectionThreads& self = *worker.owner;
    for (;;) {
      worker.task();
      std::lock_guard<std::mutex> lock(self.mu_);
      if (self.waiting_.empty()) {
        worker.task = nullptr;
        worker.done = true;
        --self.running_;
        self.idle_.notify_all();
        return nullptr;
      }
      worker.task = std::move(self.waiting_.front());
      self.waiting_.pop_front();
    }
  }

  // Joins the threads that have ended. Called with mu_ held; a thread that
  // has marked itself done takes no lock again.
  void Reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->done) {
        ++it;
        continue;
      }
      pthread_join(it->thread, nullptr);
      it = workers_.erase(it);
    }
  }

  const int most_;
  std::mutex mu_;
  std::condition_variable idle_;
  std::list<Worker> workers_;
  std::deque<std::function<void()>> waiting_;
  int running_ = 0;
};

}  // namespace

PaymentServer::PaymentServer(X509* cert, EVP_PKEY* key)
    : http_(std::make_unique<httplib::SSLServer>(cert, key)),
      port_(0),
      listening_(-1),
      stopping_(false),
      nextUnsettled_(0),
      requests_(kMaxRecordedRequests, kMaxRecordedBytes),
      nextClientNo_(3000000001ULL),
      nextSerial_(std::random_device{}()),
      nextRefundSerial_(900001001ULL) {
  if (!http_->is_valid()) throw std::runtime_error("cannot set up TLS for the payment server");
  // Without it the answer waits behind the session tickets for the client's
  // delayed acknowledgement: some 40 ms per command.
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(kMaxBodyBytes);
  // The listening socket is kept so that Start can give it a longer queue of
  // connections than the five httplib asks for: with that, a burst of
  // connections fills the queue and the next client waits a second or more
  // for its connection to be taken.
  http_->set_socket_options([this](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    listening_ = socket;
  });
  http_->new_task_queue = [] { return new ConnectionThreads(kMaxConnections); };
  http_->Post(".*",
              [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

PaymentServer::~PaymentServer() { Stop(); }

int PaymentServer::Start(const std::string& host, int port) {
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
  } else {
    port_ = http_->bind_to_port(host, port) ? port : -1;
  }
  if (port_ <= 0) throw std::runtime_error("cannot listen on " + host);
  if (listen(listening_, kListenQueue) != 0) throw std::runtime_error("cannot listen on " + host);
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // httplib ignores a stop() that comes before its loop runs.
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void PaymentServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  if (thread_.joinable()) {
    http_->stop();
    thread_.join();
  }
}

void PaymentServer::AddMerchant(const Merchant& merchant) {
  std::lock_guard<std::mutex> lock(mu_);
  merchants_.push_back(merchant);
}

void PaymentServer::IndexSettled(size_t i) {
  const SettledOrder& o = settled_[i];
  Index& index = index_[o.coNo];
  index.settledByTradeDate[o.tradeDate].push_back(i);
  index.settledBySettleDate[o.processDate].push_back(i);
}

void PaymentServer::AddSettled(const SettledOrder& order) {
  std::lock_guard<std::mutex> lock(mu_);
  settled_.push_back(order);
  IndexSettled(settled_.size() - 1);
}

void PaymentServer::AddUnsettled(const UnsettledOrder& order) {
  std::lock_guard<std::mutex> lock(mu_);
  const unsigned long long number = nextUnsettled_++;
  unsettled_.emplace(number, order);
  index_[order.coNo].unsettled.insert(number);
}

void PaymentServer::AddRefund(const RefundRecord& refund) {
  std::lock_guard<std::mutex> lock(mu_);
  refunds_.push_back(refund);
  index_[refund.coNo].refunds[refund.refundDate].push_back(refunds_.size() - 1);
}

void PaymentServer::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (line.back() == '\t') f.push_back("");
    auto need = [&](size_t n) {
      if (f.size() != n) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": expected " +
                                 std::to_string(n) + " tab-separated fields");
      }
    };
    const std::string& kind = f[0];
    if (kind == "merchant") {
      need(5);
      AddMerchant({f[1], f[2], f[3], f[4]});
    } else if (kind == "settled") {
      need(13);
      AddSettled({f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]});
    } else if (kind == "unsettled") {
      need(6);
      AddUnsettled({f[1], f[2], f[3], f[4], f[5]});
    } else if (kind == "refund") {
      need(15);
      AddRefund({f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                 f[14]});
    } else {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown record kind");
    }
  }
}

void PaymentServer::ExpireSessions() {
  std::lock_guard<std::mutex> lock(mu_);
  sessions_.clear();
}

void PaymentServer::Script(const std::string& command, const ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_[command].push_back(answer);
}

void PaymentServer::ClearScripts() {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_.clear();
}

std::vector<RecordedRequest> PaymentServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.All();
}

std::vector<RecordedRequest> PaymentServer::Requests(const std::string& command) const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.Select([&command](const RecordedRequest& r) { return r.command == command; });
}

void PaymentServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mu_);
  requests_.Clear();
}

long PaymentServer::Handshakes() const { return SSL_CTX_sess_accept_good(http_->ssl_context()); }

long PaymentServer::ResumedHandshakes() const { return SSL_CTX_sess_hits(http_->ssl_context()); }

std::vector<SettledOrder> PaymentServer::Settled() const {
  std::lock_guard<std::mutex> lock(mu_);
  return settled_;
}

std::vector<UnsettledOrder> PaymentServer::Unsettled() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<UnsettledOrder> out;
  for (const auto& numbered : unsettled_) out.push_back(numbered.second);
  return out;
}

std::vector<RefundRecord> PaymentServer::Refunds() const {
  std::lock_guard<std::mutex> lock(mu_);
  return refunds_;
}

void PaymentServer::Handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest record;
  record.method = req.method;
  record.target = req.target;
  const size_t q = req.target.find('?');
  record.command = q == std::string::npos ? "" : req.target.substr(q + 1);
  for (const auto& h : req.headers) {
    // httplib files the peer's and its own addresses among the headers.
    if (h.first == "REMOTE_ADDR" || h.first == "REMOTE_PORT" || h.first == "LOCAL_ADDR" ||
        h.first == "LOCAL_PORT") {
      continue;
    }
    record.headers.insert(h);
  }
  record.body = req.body;
  const std::string command = record.command;

  std::unique_lock<std::mutex> lock(mu_);
  const size_t bytes = record.method.size() + record.target.size() + record.command.size() +
                       HeaderBytes(record.headers) + record.body.size();
  requests_.Add(std::move(record), bytes);
  if (q == std::string::npos || req.target.substr(0, q) != kPath) {
    res.status = 404;
    return;
  }
  auto script = scripts_.find(command);
  if (script != scripts_.end() && !script->second.empty()) {
    const ScriptedAnswer answer = script->second.front();
    script->second.pop_front();
    stopping_cv_.wait_for(lock, answer.delay, [this] { return stopping_; });
    res.status = answer.status;
    if (answer.drop) {
      // Headers promise a body that never comes: the peer sees the
      // connection close in the middle of the answer.
      res.set_content_provider(answer.body.size() + 1, kContentType,
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    } else {
      res.set_content(answer.body, kContentType);
    }
    return;
  }

  Fields fields;
  std::stringstream pairs(req.body);
  for (std::string pair; std::getline(pairs, pair, '&');) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) {
      fields.emplace_back(pair, "");
    } else {
      fields.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
  }
  res.set_content(Answer(command, fields), kContentType);
}

const Merchant* PaymentServer::FindMerchant(const std::string& coNo) const {
  for (const Merchant& m : merchants_) {
    if (m.coNo == coNo) return &m;
  }
  return nullptr;
}

std::string PaymentServer::Answer(const std::string& command, const Fields& fields) {
  if (command == "DirectEnter") return Enter();
  if (command == "DirectLogon") return Logon(fields, false);
  if (command == "DirectLogonC") return Logon(fields, true);
  if (command == "DirectExit") return Exit(fields);

  using Handler = std::string (PaymentServer::*)(const Merchant&, const Fields&);
  static const std::map<std::string, Handler> kQueries = {
      {"DirectQuerySettledOrderByPage", &PaymentServer::SettledPage},
      {"DirectQueryUnsettledOrderByPage", &PaymentServer::UnsettledPage},
      {"DirectQueryRefundByDate", &PaymentServer::RefundPage},
      {"DirectQuerySingleOrder", &PaymentServer::SingleOrder},
  };
  const bool known = kQueries.count(command) != 0 || command == "DirectSettleOrder" ||
                     command == "DirectSettlePartOrder" || command == "DirectRefund";
  if (!known) return No(kUnknownCommand);

  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if (clientNo == nullptr || serialNo == nullptr) return No(kMissingField);
  auto session = sessions_.find(*clientNo);
  if (session == sessions_.end() || session->second.serialNo != *serialNo ||
      session->second.coNo.empty()) {
    return Expired();
  }
  const Merchant* merchant = FindMerchant(session->second.coNo);
  if (merchant == nullptr) return Expired();

  if (command == "DirectSettleOrder") return Settle(*merchant, fields, false);
  if (command == "DirectSettlePartOrder") return Settle(*merchant, fields, true);
  if (command == "DirectRefund") return Refund(*merchant, session->second, fields);
  return (this->*kQueries.at(command))(*merchant, fields);
}

std::string PaymentServer::Enter() {
  const std::string clientNo = std::to_string(nextClientNo_++);
  // Serial numbers are not guessable from one another.
  std::mt19937_64 mix(nextSerial_++);
  char serial[17];
  std::snprintf(serial, sizeof(serial), "%016llX", static_cast<unsigned long long>(mix()));
  sessions_[clientNo] = Session{serial, ""};
  return Yes(clientNo + "\n" + serial + "\n");
}

std::string PaymentServer::Logon(const Fields& fields, bool withBranch) {
  const std::string* branch = Field(fields, "BranchID");
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* pwd = Field(fields, "Pwd");
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if ((withBranch && branch == nullptr) || coNo == nullptr || pwd == nullptr ||
      clientNo == nullptr || serialNo == nullptr) {
    return No(kMissingField);
  }
  auto session = sessions_.find(*clientNo);
  if (session == sessions_.end() || session->second.serialNo != *serialNo) return No(kBadSession);
  const Merchant* merchant = FindMerchant(*coNo);
  if (merchant == nullptr || merchant->pwd != *pwd) return No(kBadLogon);
  if (withBranch && merchant->branchId != *branch) return No(kBadBranch);
  session->second.coNo = *coNo;
  return Yes("");
}

std::string PaymentServer::Exit(const Fields& fields) {
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* serialNo = Field(fields, "SerialNo");
  if (clientNo == nullptr || serialNo == nullptr) return No(kMissingField);
  auto session = sessions_.find(*clientNo);
  if (session == sessions_.end() || session->second.serialNo != *serialNo) return Expired();
  sessions_.erase(session);
  return Yes("");
}

std::string PaymentServer::SettledPage(const Merchant& merchant, const Fields& fields) {
  const std::string* begin = Field(fields, "BeginDate");
  const std::string* end = Field(fields, "EndDate");
  const std::string* type = Field(fields, "type");
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (begin == nullptr || end == nullptr || type == nullptr || pos == nullptr) {
    return No(kMissingField);
  }
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  if (*type != "0" && *type != "1" && *type != "2" && *type != "3") return No(kMissingField);
  const int recordType = (*type)[0] - '0';
  const bool bySettleDate = recordType == 1 || recordType == 3;
  const bool withSerial = recordType >= 2;
  const std::string query = *type + "/" + *begin + "/" + *end;
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'S', query, cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  const Index& index = index_[merchant.coNo];
  unsigned long long next = 0;
  bool more = false;
  std::string records;
  for (size_t i : DatePage(bySettleDate ? index.settledBySettleDate : index.settledByTradeDate,
                           *begin, *end, start, count, next, more)) {
    const SettledOrder& o = settled_[i];
    records += Lines({o.tradeDate, o.processDate, o.amount, o.billNo, o.status, o.cardType, o.fee});
    records += bySettleDate ? Lines({o.merchantPara}) : Lines({o.bankAcceptDate, o.bankAcceptTime});
    if (withSerial) records += Lines({o.bankSerialNo});
  }
  return PageAnswer('S', next, query, more, records);
}

std::string PaymentServer::UnsettledPage(const Merchant& merchant, const Fields& fields) {
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (pos == nullptr) return No(kMissingField);
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'U', "all", cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  const std::set<unsigned long long>& numbers = index_[merchant.coNo].unsettled;
  auto it = numbers.lower_bound(start);
  unsigned long long next = start;
  std::string records;
  for (size_t n = 0; n < count && it != numbers.end(); ++n, ++it) {
    const UnsettledOrder& o = unsettled_.at(*it);
    records += Lines({o.tradeDate, o.amount, o.billNo, o.transSerialNo});
    next = *it + 1;
  }
  const bool more = it != numbers.end();
  if (more) next = *it;
  return PageAnswer('U', next, "all", more, records);
}

std::string PaymentServer::RefundPage(const Merchant& merchant, const Fields& fields) {
  const std::string* begin = Field(fields, "BeginDate");
  const std::string* end = Field(fields, "EndDate");
  const std::string* pos = Field(fields, "pos");
  size_t count = 0;
  if (begin == nullptr || end == nullptr || pos == nullptr) return No(kMissingField);
  if (!ParseCount(Field(fields, "Count"), count)) return No(kBadCount);
  const std::string query = *begin + "/" + *end;
  std::string cursor;
  unsigned long long start = 0;
  if (!ParseToken(PercentDecode(*pos), 'F', query, cursor) || !ParseCursor(cursor, start)) {
    return No(kBadPosition);
  }
  unsigned long long next = 0;
  bool more = false;
  std::string records;
  for (size_t i : DatePage(index_[merchant.coNo].refunds, *begin, *end, start, count, next, more)) {
    const RefundRecord& r = refunds_[i];
    records += Lines({r.refundSerialNo, r.billNo, r.refNo, r.billDate, r.currency, r.refundAmount,
                      r.feeAmount, r.bankAcceptDate, r.bankAcceptTime, r.operatorNo, r.refundDate,
                      r.refundTime, r.refundDesc});
  }
  return PageAnswer('F', next, query, more, records);
}

std::string PaymentServer::SingleOrder(const Merchant& merchant, const Fields& fields) {
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* date = Field(fields, "Date");
  const std::string* billNo = Field(fields, "BillNo");
  if (coNo == nullptr || date == nullptr || billNo == nullptr) return No(kMissingField);
  // "Full" asks for every field the server keeps about the order.
  const bool full = *coNo == "Full";
  if (!full && *coNo != merchant.coNo) return No(kNoSuchOrder);
  for (const SettledOrder& o : settled_) {
    if (o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo) {
      std::string out = Lines({o.billNo, o.tradeDate, o.amount, o.status, o.cardType});
      if (full)
        out += Lines({o.processDate, o.fee, o.bankAcceptDate, o.bankAcceptTime, o.merchantPara,
                      o.bankSerialNo});
      return Yes(out);
    }
  }
  for (const auto& numbered : unsettled_) {
    const UnsettledOrder& o = numbered.second;
    if (o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo) {
      // "9": paid and not yet settled.
      std::string out = Lines({o.billNo, o.tradeDate, o.amount, "9", ""});
      if (full) out += Lines({o.transSerialNo});
      return Yes(out);
    }
  }
  return No(kNoSuchOrder);
}

std::string PaymentServer::Settle(const Merchant& merchant, const Fields& fields, bool part) {
  const std::string* coNo = Field(fields, "CoNo");
  const std::string* billNo = Field(fields, "BillNo");
  const std::string* refNo = Field(fields, "RefNo");
  const std::string* validate = Field(fields, "Validate");
  const std::string* partAmount = Field(fields, "PartAmount");
  if (coNo == nullptr || billNo == nullptr || refNo == nullptr ||
      (part ? partAmount == nullptr : validate == nullptr)) {
    return No(kMissingField);
  }
  if (*coNo != merchant.coNo) return No(kNoSuchOrder);
  std::set<unsigned long long>& numbers = index_[merchant.coNo].unsettled;
  const auto number = std::find_if(numbers.begin(), numbers.end(), [&](unsigned long long n) {
    const UnsettledOrder& o = unsettled_.at(n);
    return o.billNo == *billNo && o.transSerialNo == *refNo;
  });
  if (number == numbers.end()) return No(kNoSuchOrder);
  const auto it = unsettled_.find(*number);
  const long long full = Cents(it->second.amount);
  long long amount = full;
  std::string status;
  if (part) {
    amount = Cents(*partAmount);
    if (amount <= 0 || amount > full) return No(kBadAmount);
    status = "2";
  } else if (*validate == "Y") {
    status = "0";
  } else if (*validate == "N") {
    status = "1";
    amount = 0;
  } else {
    return No(kWrongState);
  }
  const UnsettledOrder& paid = it->second;
  SettledOrder done;
  done.coNo = paid.coNo;
  done.tradeDate = paid.tradeDate;
  done.processDate = Now("%Y%m%d");
  done.amount = status == "1" ? paid.amount : Amount(amount);
  done.billNo = paid.billNo;
  done.status = status;
  done.cardType = "02";
  done.fee = Amount(amount * 6 / 1000);  // 0.6 per cent, cut to the cent
  done.bankAcceptDate = paid.tradeDate;
  done.bankAcceptTime = "120000";
  done.bankSerialNo = paid.transSerialNo;
  settled_.push_back(done);
  IndexSettled(settled_.size() - 1);
  numbers.erase(number);
  unsettled_.erase(it);
  return Yes("");
}

std::string PaymentServer::Refund(const Merchant& merchant, const Session& session,
                                  const Fields& fields) {
  const std::string* clientNo = Field(fields, "ClientNo");
  const std::string* date = Field(fields, "Date");
  const std::string* billNo = Field(fields, "BillNo");
  const std::string* amount = Field(fields, "Amount");
  const std::string* desc = Field(fields, "Desc");
  const std::string* vcode = Field(fields, "VCode");
  if (date == nullptr || billNo == nullptr || amount == nullptr || desc == nullptr ||
      vcode == nullptr) {
    return No(kMissingField);
  }
  const std::string expected =
      Sha1Hex(session.serialNo + merchant.refundKey + *clientNo + merchant.branchId +
              merchant.coNo + *date + *billNo + *amount + *desc);
  if (*vcode != expected) return No(kBadVCode);
  auto it = std::find_if(settled_.begin(), settled_.end(), [&](const SettledOrder& o) {
    return o.coNo == merchant.coNo && o.tradeDate == *date && o.billNo == *billNo;
  });
  if (it == settled_.end()) return No(kNoSuchOrder);
  if (it->status == "1") return No(kWrongState);
  const long long cents = Cents(*amount);
  if (cents <= 0) return No(kBadAmount);
  long long refunded = 0;
  for (const RefundRecord& r : refunds_) {
    if (r.coNo == merchant.coNo && r.billNo == *billNo && r.billDate == *date) {
      refunded += Cents(r.refundAmount);
    }
  }
  if (refunded + cents > Cents(it->amount)) return No(kRefundTooLarge);
  RefundRecord r;
  r.coNo = merchant.coNo;
  r.refundSerialNo = std::to_string(nextRefundSerial_++);
  r.billNo = *billNo;
  r.refNo = it->bankSerialNo;
  r.billDate = *date;
  r.currency = "10";
  r.refundAmount = Amount(cents);
  r.feeAmount = Amount(cents * 6 / 1000);
  r.bankAcceptDate = Now("%Y%m%d");
  r.bankAcceptTime = Now("%H%M%S");
  r.operatorNo = "9999";
  r.refundDate = r.bankAcceptDate;
  r.refundTime = r.bankAcceptTime;
  r.refundDesc = *desc;
  it->status = "3";
  refunds_.push_back(r);
  index_[merchant.coNo].refunds[r.refundDate].push_back(refunds_.size() - 1);
  return Yes("");
}

}  // namespace sandbox
