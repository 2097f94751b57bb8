// What the stand-in servers' programs share: the check that they serve this
// machine only, and the run around the server: a throw-away authority with a
// certificate for the server's address, the authority's certificate in a
// temporary folder for the user to trust, and serving until Ctrl-C.
#ifndef SANDBOX_TESTING_STAND_IN_H_
#define SANDBOX_TESTING_STAND_IN_H_

#include <functional>
#include <string>
#include <vector>

#include "sandbox/testing/pki.h"

namespace sandbox {

// Whether host is an IPv4 address in 127.0.0.0/8.
bool IsIpv4Loopback(const std::string& host);

// One run of a stand-in program: the authority, the certificate it issued
// for the server's address and the folder /tmp/<program>-XXXXXX holding the
// authority's certificate as ca.pem. The folder and the files written into
// it are removed with the run.
class StandInRun {
 public:
  StandInRun(const std::string& program, const std::string& host);

  // The certificate and key of the server's address.
  const Credentials& credentials() const { return credentials_; }
  // The authority's certificate, for SSL_CERT_FILE.
  const std::string& caPath() const { return caPath_; }

  // Writes content into the file name of the folder; returns its path.
  // Throws std::runtime_error when it cannot.
  std::string WriteFile(const std::string& name, const std::string& content);

  // Flushes what the program printed and waits for SIGINT or SIGTERM.
  void WaitForStop();

 private:
  class Folder {
   public:
    explicit Folder(const std::string& program);
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();
    // The path of the file name in the folder, removed with it.
    std::string Add(const std::string& name);

   private:
    std::string path_;
    std::vector<std::string> files_;
  };

  TestCa ca_;
  Credentials credentials_;
  Folder folder_;
  std::string caPath_;
};

// Runs a stand-in program: blocks SIGINT and SIGTERM for WaitForStop (the
// server's threads, started later, inherit the block), makes the run for
// host and calls serve, which starts the server, prints where it is, calls
// WaitForStop and stops the server. A failure is printed to standard error
// as "<program>: <what>". Returns the program's exit status: 0, or 1 after a
// failure.
int RunStandIn(const std::string& program, const std::string& host,
               const std::function<void(StandInRun&)>& serve);

}  // namespace sandbox

#endif  // SANDBOX_TESTING_STAND_IN_H_
