// Loopback addresses for stand-ins that must listen on a fixed port (443,
// 80): each test takes an address of its own in 127.0.0.0/8, so tests running
// side by side never fight over the port.
#ifndef SANDBOX_TESTING_LOOPBACK_H_
#define SANDBOX_TESTING_LOOPBACK_H_

#include <string>

namespace sandbox {

// A random address 127.a.b.c (a, b, c in 1..254), distinct from 127.0.0.1.
// Callers that cannot bind their port there take another one.
std::string RandomLoopbackHost();

// Whether port on host (an IPv4 address) can be bound right now.
bool CanBind(const std::string& host, int port);

// A random loopback address where every port of ports can be bound now;
// throws std::runtime_error after many tries.
std::string FreeLoopbackHost(std::initializer_list<int> ports);

}  // namespace sandbox

#endif  // SANDBOX_TESTING_LOOPBACK_H_
