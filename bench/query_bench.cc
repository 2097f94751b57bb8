// Whole-range downloads of N settled orders through QuerySettledOrder, beside
// a raw libcurl peer that sends the same bytes to the same stand-in payment
// server: the same logon, the same pages, one fresh TCP and TLS connection
// and one POST per command, the trusted authorities read once per process
// and TLS sessions resumed between commands. Each download runs in a client
// process of its own against one server process, with the test authority's
// file and with the system's bundle (and the test authority) as the trusted
// authorities. Prints wall time, the client's CPU time and its peak memory
// over the result's size, the library's figures over the peer's, and the
// memory the library's result buffer holds mapped over the result's size
// (what the address space shrinks by when FreeBuffer gives it back). The
// figures are the query's, after the logon. Not a test; prints its figures
// and exits.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/median.h"
#include "bench/support/payment_server_process.h"
#include "bench/support/process_usage.h"
#include "melvane.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/command_line.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/wire.h"

namespace {

using sandbox::kMerchant;

// The system's bundle, as libcurl is built to read it.
constexpr char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";
constexpr char kSystemPath[] = "/etc/ssl/certs";
constexpr int kRounds = 7;

struct Range {
  int records;
  const char* begin;
  const char* end;
};
// Both sizes live in one server, a month apart.
constexpr Range kRanges[] = {{10000, "20261201", "20261231"}, {100000, "20261101", "20261130"}};

sandbox::SettledOrder Order(int i, const char* tradeDate, const char* processDate) {
  static const char* const kCards[] = {"02", "03", "04"};
  char bill[16], serial[24], time[16];
  std::snprintf(bill, sizeof(bill), "%010d", i);
  std::snprintf(serial, sizeof(serial), "9224%012d", i);
  std::snprintf(time, sizeof(time), "%02d%02d%02d", 8 + i % 12, i % 60, (i / 60) % 60);
  const std::string cents = std::to_string(10 + i % 90);
  return {kMerchant.coNo,
          tradeDate,
          processDate,
          std::to_string(1 + i % 5000) + "." + cents,
          bill,
          std::to_string(i % 4),
          kCards[i % 3],
          "0." + cents,
          tradeDate,
          time,
          "",
          serial};
}

// What one download in one client process measured.
struct Figures {
  double wall = 0;
  double cpu = 0;
  long peak = 0;  // growth of resident memory at the download's peak
  long bytes = 0;
  long mapped = 0;  // the library's result buffer, as mapped
};

// The peer: libcurl and OpenSSL straight, with the wire of the library.
class RawPeer {
 public:
  RawPeer(int port, const std::string& caFile)
      : base_("https://127.0.0.1:" + std::to_string(port) + "/Corvina/BaseHttp.dll?"),
        share_(curl_share_init()),
        store_(X509_STORE_new()),
        headers_(curl_slist_append(curl_slist_append(nullptr, "Content-Type:"), "Expect:")) {
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    if (X509_STORE_load_file(store_, caFile.c_str()) != 1 ||
        X509_STORE_load_path(store_, kSystemPath) != 1) {
      throw std::runtime_error("cannot read " + caFile);
    }
    X509_STORE_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  }
  ~RawPeer() {
    curl_slist_free_all(headers_);
    X509_STORE_free(store_);
    curl_share_cleanup(share_);
  }

  std::string Post(const char* command, const std::string& body) {
    CURL* h = curl_easy_init();
    std::string answer;
    const std::string url = base_ + command;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Melvane");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(h, CURLOPT_SHARE, share_);
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, UseStore);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, store_);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    if (result != CURLE_OK || status != 200 || answer.empty() || answer[0] != 'Y') {
      throw std::runtime_error(std::string(command) + " failed");
    }
    return answer.substr(std::min<size_t>(2, answer.size()));
  }

 private:
  static size_t Collect(char* data, size_t size, size_t count, void* answer) {
    static_cast<std::string*>(answer)->append(data, size * count);
    return size * count;
  }
  static CURLcode UseStore(CURL*, void* context, void* store) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(store));
    return CURLE_OK;
  }

  std::string base_;
  CURLSH* share_;
  X509_STORE* store_;
  curl_slist* headers_;
};

// The peer's logon; the session's numbers as requests carry them.
std::string PeerLogon(RawPeer& peer) {
  const std::string numbers = peer.Post("DirectEnter", "");
  const size_t lf = numbers.find('\n');
  const std::string clientNo = numbers.substr(0, lf);
  const std::string serialNo = numbers.substr(lf + 1, numbers.find('\n', lf + 1) - lf - 1);
  const std::string session = "ClientNo=" + clientNo + "&SerialNo=" + serialNo;
  peer.Post("DirectLogonC", "BranchID=" + kMerchant.branchId + "&CoNo=" + kMerchant.coNo +
                                "&Pwd=" + kMerchant.pwd + "&" + session);
  return session;
}

// The peer's whole-range download; the records joined.
std::string PeerDownload(RawPeer& peer, const std::string& session, const Range& range) {
  const std::string params = session + "&BeginDate=" + range.begin + "&EndDate=" + range.end +
                             "&type=0&Version=1&Count=100&pos=";
  std::string records, position;
  for (bool more = true; more;) {
    const std::string page =
        peer.Post("DirectQuerySettledOrderByPage", params + sandbox::EscapePosition(position));
    const size_t end = page.find('\n');
    position = page.substr(0, end);
    more = page[end + 1] == 'Y';
    records.append(page, end + 3, std::string::npos);
  }
  return records;
}

// One download in the calling (client) process: the logon, then the query,
// which alone is measured.
Figures Download(bool library, int port, const std::string& caFile, const Range& range) {
  setenv("SSL_CERT_FILE", caFile.c_str(), 1);
  setenv("NO_PROXY", "127.0.0.0/8", 1);
  Figures f;
  double cpu0 = 0;
  long before = 0;
  std::chrono::steady_clock::time_point start;
  const auto measureFromHere = [&] {
    bench::ResetPeakMemory();
    before = bench::StatusBytes("VmRSS");
    cpu0 = bench::CpuSeconds();
    start = std::chrono::steady_clock::now();
  };
  const auto measureToHere = [&](long bytes) {
    f.peak = bench::StatusBytes("VmHWM") - before;
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpu = bench::CpuSeconds() - cpu0;
    f.bytes = bytes;
  };
  if (library) {
    if (SetOptions("127.0.0.1", std::to_string(port).c_str(), "") != 0 ||
        LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str()) != 0) {
      throw std::runtime_error(std::string("logon: ") + GetLastErr(4));
    }
    measureFromHere();
    char* out = nullptr;
    const int status = QuerySettledOrder(range.begin, range.end, &out);
    if (status != 0) throw std::runtime_error(GetLastErr(status));
    measureToHere(static_cast<long>(std::strlen(out)));
    const long held = bench::StatusBytes("VmSize");
    FreeBuffer(out);
    f.mapped = held - bench::StatusBytes("VmSize");
  } else {
    RawPeer peer(port, caFile);
    const std::string session = PeerLogon(peer);
    measureFromHere();
    const std::string records = PeerDownload(peer, session, range);
    measureToHere(static_cast<long>(records.size()));
  }
  return f;
}

// Runs one download in a client process of its own.
Figures InClientProcess(bool library, int port, const std::string& caFile, const Range& range) {
  const std::optional<Figures> f = bench::InChildProcess(
      library ? "library" : "peer", [&] { return Download(library, port, caFile, range); });
  if (!f) throw std::runtime_error("a download failed");
  return *f;
}

Figures Best(const Figures& a, const Figures& b) {
  Figures f = a;
  f.wall = std::min(a.wall, b.wall);
  f.cpu = std::min(a.cpu, b.cpu);
  f.peak = std::min(a.peak, b.peak);
  return f;
}

double Over(long a, long b) { return static_cast<double>(a) / static_cast<double>(b); }

void Print(const char* who, const Figures& f, int records) {
  std::printf("    %-8s %8.3f s %8.3f s CPU %7.2f us/record   peak %6.1f MB, %.2f x the result\n",
              who, f.wall, f.cpu, f.cpu * 1e6 / records, f.peak / 1048576.0, Over(f.peak, f.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "melvane_query_bench",
      "Usage: melvane_query_bench\n"
      "Times whole-range downloads of 10,000 and 100,000 settled orders from a stand-in\n"
      "payment server beside a raw libcurl peer, and prints the figures.\n"
      "  --help  this text\n");
  if (const auto end = commandLine.Read(argc, argv, {})) return *end;
  // The server answers a client that has gone; a closed socket must not end it.
  signal(SIGPIPE, SIG_IGN);
  try {
    const sandbox::TestCa ca;
    char dir[] = "/tmp/query-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const std::string caFile = std::string(dir) + "/ca.pem";
    const std::string bundleFile = std::string(dir) + "/bundle.pem";
    ca.WriteCert(caFile);
    {
      std::ifstream system(kSystemBundle, std::ios::binary);
      std::ofstream bundle(bundleFile, std::ios::binary);
      bundle << system.rdbuf() << ca.CertPem();
    }

    const bench::PaymentServerProcess server(ca, [](sandbox::PaymentServer& s) {
      s.AddMerchant(kMerchant);
      for (int i = 0; i < kRanges[0].records; ++i) s.AddSettled(Order(i, "20261203", "20261204"));
      for (int i = 0; i < kRanges[1].records; ++i) s.AddSettled(Order(i, "20261103", "20261104"));
    });
    const int port = server.port();

    std::printf(
        "Whole-range downloads through QuerySettledOrder beside a raw libcurl peer; %d rounds,\n"
        "each download in a client process of its own; the best figures of each client.\n",
        kRounds);
    const struct {
      const char* name;
      std::string file;
    } stores[] = {{"the test authority's file", caFile},
                  {"the system's bundle and the test authority", bundleFile}};
    for (const Range& range : kRanges) {
      for (const auto& store : stores) {
        Figures library, peer;
        std::vector<double> wallRatios, cpuRatios;
        // The ratios are taken round by round, between the library and the
        // peer run right after each other, under the same load of the machine.
        for (int round = 0; round < kRounds; ++round) {
          // Each round starts with the other client, so neither always goes first.
          const bool libraryFirst = round % 2 == 0;
          const Figures a = InClientProcess(libraryFirst, port, store.file, range);
          const Figures b = InClientProcess(!libraryFirst, port, store.file, range);
          const Figures& l = libraryFirst ? a : b;
          const Figures& p = libraryFirst ? b : a;
          wallRatios.push_back(l.wall / p.wall);
          cpuRatios.push_back(l.cpu / p.cpu);
          library = round == 0 ? l : Best(library, l);
          peer = round == 0 ? p : Best(peer, p);
        }
        if (library.bytes != peer.bytes) throw std::runtime_error("the results differ");
        std::printf("%d records (%.1f MB), trusting %s:\n", range.records,
                    library.bytes / 1048576.0, store.name);
        Print("library", library, range.records);
        Print("peer", peer, range.records);
        std::printf(
            "    library/peer, median of the rounds: wall %.3f, CPU %.3f; library peak over "
            "result %.2f, result buffer mapped %.1f MB, %.3f x the result\n",
            bench::Median(wallRatios), bench::Median(cpuRatios), Over(library.peak, library.bytes),
            library.mapped / 1048576.0, Over(library.mapped, library.bytes));
        std::fflush(stdout);
      }
    }
    unlink(caFile.c_str());
    unlink(bundleFile.c_str());
    rmdir(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "query bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
