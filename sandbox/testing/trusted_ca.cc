/*
 * Writes a test authority's certificate to a temporary folder and points SSL_CERT_FILE at it for
 * as long as the object lives. The environment belongs to the whole process, so code elsewhere in
 * it sees these settings too.
 */
#include "sandbox/testing/trusted_ca.h"

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace sandbox {

TrustedTestCa::TrustedTestCa(const std::string& prefix) {
  std::string dir = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("cannot make " + dir);
  dir_ = dir;
  file_ = dir_ + "/ca.pem";
  // A constructor that throws gets no destructor call, so the file and folder are removed here.
  try {
    ca_.WriteCert(file_);
  } catch (...) {
    unlink(file_.c_str());
    rmdir(dir_.c_str());
    throw;
  }
  certFile_ = std::make_unique<EnvironmentSetting>("SSL_CERT_FILE", file_.c_str());
  // A proxy named in the environment must not carry loopback traffic away.
  noProxy_ = std::make_unique<EnvironmentSetting>("NO_PROXY", "127.0.0.0/8,localhost");
}

TrustedTestCa::~TrustedTestCa() {
  // The settings go first, so SSL_CERT_FILE is dealt with before the file it names is deleted.
  noProxy_.reset();
  certFile_.reset();
  unlink(file_.c_str());
  rmdir(dir_.c_str());
}

}  // namespace sandbox
