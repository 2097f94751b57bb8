// script_host.cc - the automation component used the way a scripting host
// uses it: an object created by its ProgID through the component runtime and
// called by name, built with the installed runtime headers and varnel.h
// alone. The component must be registered first (register-component).
//
// It sets the options, logs on, downloads the settled orders of a month,
// checks a notification the bank signed, logs off early-bound through
// IMelvane, and prints each call's status; exit status 0 when all succeeded.
//
// Build it with the installed component:
//   c++ -std=c++17 script_host.cc $(pkg-config --cflags --libs varnel) -o script_host
//
// Usage (--help says more):
//   script_host --host HOST --port 443 --bank-key FILE --notification FILE
// The component always connects to port 443 of HOST.
#include <getopt.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "varnel.h"

namespace {

int failures = 0;

void Report(const char* what, HRESULT hr, const VARIANT& status) {
  const int code = status.vt == VT_I2 ? status.iVal : -1;
  std::printf("%-40s hr 0x%08x  status %d\n", what, static_cast<unsigned>(hr), code);
  if (FAILED(hr) || code != 0) ++failures;
}

// Calls the object's method by name, as a script does; args as written, the
// first argument first.
HRESULT CallByName(IDispatch* object, const char16_t* name, std::vector<com::Variant> args,
                   VARIANT* result) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(hr)) return hr;
  // Invoke takes its arguments last first.
  std::vector<com::Variant> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(std::move(*it));
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// A GBK file's text in UTF-16, as a script would hold it; empty when the
// file cannot be read or is no GBK.
std::u16string ReadGbk(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string gbk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::u16string text(gbk.size(), u'\0');
  iconv_t cd = iconv_open("UTF-16LE", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char* in = gbk.data();
  size_t inLeft = gbk.size();
  char* out = reinterpret_cast<char*>(text.data());
  size_t outLeft = text.size() * sizeof(char16_t);
  const bool converted = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!converted) return {};
  text.resize(text.size() - outLeft / sizeof(char16_t));
  return text;
}

std::u16string Widen(const char* ascii) {
  return std::u16string(ascii, ascii + std::strlen(ascii));
}

// Prints the usage to out; returns the exit status that goes with it.
int Usage(FILE* out) {
  std::fprintf(out,
               "Usage: script_host --host HOST --port 443 --bank-key FILE --notification FILE\n"
               "Creates the component by its ProgID, logs on to the payment server at HOST,\n"
               "calls its methods by name and prints each call's status.\n"
               "  --host HOST          the payment server's host\n"
               "  --port 443           its port, always 443 for the component\n"
               "  --bank-key FILE      the bank's public key file\n"
               "  --notification FILE  a notification the bank signed, checked with that key\n"
               "  --help               this text\n");
  return out == stdout ? 0 : 2;
}

// Names a wrong command line on standard error, with the usage; returns 2.
int Wrong(const std::string& what) {
  std::fprintf(stderr, "script_host: %s\n", what.c_str());
  return Usage(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  static const option options[] = {{"host", required_argument, nullptr, 'h'},
                                   {"port", required_argument, nullptr, 'p'},
                                   {"bank-key", required_argument, nullptr, 'k'},
                                   {"notification", required_argument, nullptr, 'n'},
                                   {"help", no_argument, nullptr, 'H'},
                                   {nullptr, 0, nullptr, 0}};
  const char *host = nullptr, *port = nullptr, *bankKey = nullptr, *notification = nullptr;
  int index = 0;
  for (int c; (c = getopt_long(argc, argv, "", options, &index)) != -1;) {
    // Every option but --help takes a value, and an empty one is wrong.
    if (c != 'H' && c != '?' && *optarg == '\0') {
      return Wrong(std::string("--") + options[index].name + " has an empty value");
    }
    switch (c) {
      case 'h':
        host = optarg;
        break;
      case 'p':
        port = optarg;
        break;
      case 'k':
        bankKey = optarg;
        break;
      case 'n':
        notification = optarg;
        break;
      case 'H':
        return Usage(stdout);
      default:  // getopt_long has named the option
        return Usage(stderr);
    }
  }
  if (optind < argc) return Wrong(std::string("unexpected argument ") + argv[optind]);
  if (!host || !port || !bankKey || !notification) {
    return Wrong("--host, --port, --bank-key and --notification are all needed");
  }
  if (std::strcmp(port, "443") != 0) {
    return Wrong(std::string("the component always connects to port 443, not ") + port);
  }

  CLSID clsid;
  IDispatch* melvane = nullptr;
  HRESULT hr = CLSIDFromProgID(u"Varnel.Melvane", &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&melvane));
  }
  if (FAILED(hr)) {
    std::fprintf(stderr, "script_host: cannot create Varnel.Melvane (0x%08x); is it registered?\n",
                 static_cast<unsigned>(hr));
    return 1;
  }

  {
    com::Variant status;
    std::vector<com::Variant> args;
    args.emplace_back(Widen(host));
    args.emplace_back(u"");
    Report("exSetOptions", CallByName(melvane, u"exSetOptions", std::move(args), &status), status);
  }
  {
    com::Variant status;
    std::vector<com::Variant> args;
    args.emplace_back(u"0755");
    args.emplace_back(u"0000549999");
    args.emplace_back(u"888888");
    Report("exLoginC", CallByName(melvane, u"exLoginC", std::move(args), &status), status);
  }
  {
    // The result comes back in a variable passed by reference.
    com::Variant records, status;
    std::vector<com::Variant> args;
    args.emplace_back(u"20240301");
    args.emplace_back(u"20240331");
    args.push_back(com::Variant::Ref(&records));
    Report("exQuerySettledOrder 20240301-20240331",
           CallByName(melvane, u"exQuerySettledOrder", std::move(args), &status), status);
    if (records.vt == VT_BSTR) {
      std::printf("  %u characters of settled orders\n", SysStringLen(records.bstrVal));
    }
  }
  {
    com::Variant status;
    std::vector<com::Variant> args;
    args.emplace_back(Widen(bankKey));
    args.emplace_back(ReadGbk(notification));
    Report("exCheckInfoFromBank",
           CallByName(melvane, u"exCheckInfoFromBank", std::move(args), &status), status);
  }
  {
    // Bound early: the interface of varnel.h.
    IMelvane* early = nullptr;
    com::Variant status;
    hr = melvane->QueryInterface(IID_IMelvane, reinterpret_cast<void**>(&early));
    if (SUCCEEDED(hr)) {
      status.vt = VT_I2;
      hr = early->exLogout(&status.iVal);
      early->Release();
    }
    Report("IMelvane::exLogout", hr, status);
  }
  melvane->Release();

  std::printf(failures == 0 ? "Every call succeeded.\n" : "%d calls failed.\n", failures);
  return failures == 0 ? 0 : 1;
}
