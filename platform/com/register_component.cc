// register-component: registers an in-process component in the current
// registration store by running the component's own DllRegisterServer, or
// removes it again with DllUnregisterServer.
//
//   register-component [--unregister] FILE
//
// Prints what came of it, with the result code, and exits with 0 on success,
// 1 when the component could not be (un)registered and 2 on a usage error.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/com/activation.h"
#include "platform/com/registry.h"

namespace {

constexpr char kName[] = "register-component";

void Usage(FILE* out) {
  std::fprintf(out,
               "Usage: %s [--unregister] FILE\n"
               "Registers the in-process component FILE in the registration store by running\n"
               "its DllRegisterServer; with --unregister (-u), removes it by running its\n"
               "DllUnregisterServer. The store is the file COM_REGISTRY names, else\n"
               "$XDG_CONFIG_HOME/com/registry, else ~/.config/com/registry.\n",
               kName);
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
  bool unregister = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      return 0;
    }
    if (arg == "-u" || arg == "--unregister") {
      unregister = true;
    } else if (arg.empty() || arg[0] == '-' || file != nullptr) {
      Usage(stderr);
      return 2;
    } else {
      file = argv[i];
    }
  }
  if (file == nullptr) {
    Usage(stderr);
    return 2;
  }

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
