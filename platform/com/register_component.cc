// register-component: registers an in-process component in the current
// registration store by running the component's own DllRegisterServer, or
// removes it again with DllUnregisterServer.
//
//   register-component [--unregister] FILE
//
// Prints what came of it, with the result code, and exits with 0 on success,
// 1 when the component could not be (un)registered and 2 on a usage error.
#include <dlfcn.h>
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/com/activation.h"
#include "platform/com/registry.h"

namespace {

constexpr char kName[] = "register-component";

// Prints the usage to out; returns the exit status that goes with it.
int Usage(FILE* out) {
  std::fprintf(out,
               "Usage: %s [--unregister] FILE\n"
               "Registers the in-process component FILE in the registration store by running\n"
               "its DllRegisterServer. The store is the file COM_REGISTRY names, else\n"
               "$XDG_CONFIG_HOME/com/registry, else ~/.config/com/registry.\n"
               "  -u, --unregister  removes the component by running its DllUnregisterServer\n"
               "  -h, --help        this text\n",
               kName);
  return out == stdout ? 0 : 2;
}

// Names a wrong command line on standard error, with the usage; returns 2.
int Wrong(const char* what, const char* argument) {
  std::fprintf(stderr, "%s: %s%s\n", kName, what, argument);
  return Usage(stderr);
}

// The text of a result the runtime or a component's registration gives.
const char* ResultText(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "success";
    case CO_E_DLLNOTFOUND:
      return "the file cannot be loaded";
    case CO_E_ERRORINDLL:
      return "the file is not a component that registers itself";
    case REGDB_E_READREGDB:
      return "the registration store cannot be read or is damaged";
    case REGDB_E_WRITEREGDB:
      return "the registration store cannot be written";
    case TYPE_E_CANTLOADLIBRARY:
      return "the component's type library cannot be loaded";
    case TYPE_E_LIBNOTREGISTERED:
      return "the component's type library is not registered";
    case E_OUTOFMEMORY:
      return "out of memory";
    case E_UNEXPECTED:
      return "the component's registration script is malformed";
    default:
      return SUCCEEDED(hr) ? "success" : "the component reported a failure";
  }
}

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {{"unregister", no_argument, nullptr, 'u'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  bool unregister = false;
  for (int c; (c = getopt_long(argc, argv, "uh", kOptions, nullptr)) != -1;) {
    if (c == 'h') return Usage(stdout);
    if (c != 'u') return Usage(stderr);  // getopt_long has named the option
    unregister = true;
  }
  if (optind == argc || *argv[optind] == '\0') return Wrong("no FILE given", "");
  if (argc - optind > 1) return Wrong("one FILE only, not also ", argv[optind + 1]);
  const char* file = argv[optind];

  // A name without a slash would be looked for on the library search path,
  // not where the user points.
  std::error_code error;
  const std::string path = std::filesystem::absolute(file, error).string();
  if (error) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, file, error.message().c_str());
    return 1;
  }
  const char* function = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  const HRESULT hr =
      unregister ? com::UnregisterServer(path.c_str()) : com::RegisterServer(path.c_str());
  // What the loader said of a failed load, left for this thread.
  const char* loaderError = hr == CO_E_DLLNOTFOUND ? dlerror() : nullptr;
  const std::string store = com::Registry::Location();
  if (SUCCEEDED(hr)) {
    std::printf("%s: %s of %s in %s: %s (0x%08X)\n", kName, function, path.c_str(), store.c_str(),
                ResultText(hr), static_cast<unsigned>(hr));
    return 0;
  }
  std::string text = ResultText(hr);
  if (loaderError != nullptr) text += std::string(": ") + loaderError;
  std::fprintf(stderr, "%s: %s of %s in %s failed: %s (0x%08X)\n", kName, function, path.c_str(),
               store.c_str(), text.c_str(), static_cast<unsigned>(hr));
  return 1;
}
