// The stand-in payment server in a process of its own, over TLS on
// 127.0.0.1, so that what it holds and does counts in none of the measured
// clients' figures.
#ifndef BENCH_SUPPORT_PAYMENT_SERVER_PROCESS_H_
#define BENCH_SUPPORT_PAYMENT_SERVER_PROCESS_H_

#include <sys/types.h>

#include <functional>

#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/pki.h"

namespace bench {

class PaymentServerProcess {
 public:
  // Starts the server with a certificate from ca and what load adds to it
  // (merchants, records: loaded in the server's process), and waits until it
  // listens. Throws std::runtime_error when it does not start.
  PaymentServerProcess(const sandbox::TestCa& ca,
                       const std::function<void(sandbox::PaymentServer&)>& load);
  // Stops the server and waits for its process to end.
  ~PaymentServerProcess();

  PaymentServerProcess(const PaymentServerProcess&) = delete;
  PaymentServerProcess& operator=(const PaymentServerProcess&) = delete;

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;  // the server serves until this end of its pipe closes
  int port_ = 0;
};

}  // namespace bench

#endif  // BENCH_SUPPORT_PAYMENT_SERVER_PROCESS_H_
