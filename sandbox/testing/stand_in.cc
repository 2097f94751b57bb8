#include "sandbox/testing/stand_in.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace sandbox {

namespace {

sigset_t StopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  return stop;
}

}  // namespace

bool IsIpv4Loopback(const std::string& host) {
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

StandInRun::Folder::Folder(const std::string& program) : path_("/tmp/" + program + "-XXXXXX") {
  // mkdtemp replaces the X characters in path_ itself, so path_ then names the real folder.
  if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
}

StandInRun::Folder::~Folder() {
  for (const std::string& file : files_) unlink(file.c_str());
  // rmdir removes only an empty folder, so a file made there without Add would keep it in place.
  rmdir(path_.c_str());
}

std::string StandInRun::Folder::Add(const std::string& name) {
  // The path is listed before the file exists, so even a file whose writing fails halfway is
  // removed later.
  files_.push_back(path_ + "/" + name);
  return files_.back();
}

StandInRun::StandInRun(const std::string& program, const std::string& host)
    : credentials_(ca_.Issue(host)), folder_(program), caPath_(folder_.Add("ca.pem")) {
  ca_.WriteCert(caPath_);
}

std::string StandInRun::WriteFile(const std::string& name, const std::string& content) {
  const std::string path = folder_.Add(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

void StandInRun::WaitForStop() {
  // Output to a pipe is buffered in full, so without this flush a reader might not see it while
  // the program waits.
  std::fflush(stdout);
  const sigset_t stop = StopSignals();
  int sig = 0;
  // sigwait needs the signals to be blocked already, which RunStandIn does.
  sigwait(&stop, &sig);
}

int RunStandIn(const std::string& program, const std::string& host,
               const std::function<void(StandInRun&)>& serve) {
  const sigset_t stop = StopSignals();
  // Done before serve starts any threads, since they inherit this mask. An unblocked stop signal
  // would by default end the process without running the destructors that delete the folder.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    StandInRun run(program, host);
    serve(run);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace sandbox
