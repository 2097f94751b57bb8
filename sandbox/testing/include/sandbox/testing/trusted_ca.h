// A throw-away authority that the process trusts while it lives: its
// certificate in a file of a fresh folder, named by SSL_CERT_FILE, and
// loopback addresses kept from any proxy the environment names. Made for a
// test suite; its end removes the file and the folder and puts the
// environment back as it was.
#ifndef SANDBOX_TESTING_TRUSTED_CA_H_
#define SANDBOX_TESTING_TRUSTED_CA_H_

#include <memory>
#include <string>

#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/pki.h"

namespace sandbox {

class TrustedTestCa {
 public:
  // The folder is made under /tmp with prefix in its name; throws
  // std::runtime_error when it or the file cannot be made.
  explicit TrustedTestCa(const std::string& prefix);
  ~TrustedTestCa();

  TrustedTestCa(const TrustedTestCa&) = delete;
  TrustedTestCa& operator=(const TrustedTestCa&) = delete;

  const TestCa& ca() const { return ca_; }
  const std::string& file() const { return file_; }

 private:
  TestCa ca_;
  std::string dir_;
  std::string file_;
  std::unique_ptr<EnvironmentSetting> certFile_;
  std::unique_ptr<EnvironmentSetting> noProxy_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_TRUSTED_CA_H_
