// The registration command, run as a user runs it, against a store of the
// test's own.
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/com/testing/test_store.h"
#include "platform/files/identity.h"
#include "sandbox/testing/as_user.h"
#include "varnel.h"

namespace varnel_test {
namespace {

struct Finished {
  int exitCode;
  std::string output;  // standard output and error together
};

// Runs a shell command line and collects what it printed.
Finished Shell(const std::string& line) {
  Finished run{-1, ""};
  FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Command(const std::string& args) {
  return std::string("'") + REGISTER_COMPONENT_PATH + "' " + args;
}

TEST(RegisterCommandTest, RegistersByRelativePathAndUnregisters) {
  com::TestStore store;
  const std::string component = VARNEL_PATH;
  const std::string dir = component.substr(0, component.rfind('/'));
  const std::string name = component.substr(component.rfind('/') + 1);

  // From the component's folder, by its bare name, as a user types it.
  Finished run = Shell("cd '" + dir + "' && " + Command(name));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("DllRegisterServer"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(store.path()), std::string::npos) << run.output;
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Varnel.Melvane", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Melvane);
  // The store holds the full path, which a process anywhere can load.
  const com::RegistryKey root = store.Read();
  const com::RegistryKey* server =
      root.Find("CLSID\\" + com::GuidToString(CLSID_Melvane) + "\\InprocServer32");
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->Value("")->front(), '/');

  run = Shell(Command("--unregister '" + component + "'"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("DllUnregisterServer"), std::string::npos) << run.output;
  EXPECT_EQ(CLSIDFromProgID(u"Varnel.Melvane", &clsid), CO_E_CLASSSTRING);
}

TEST(RegisterCommandTest, FailuresExitNonZeroWithTheirText) {
  com::TestStore store;
  struct Case {
    std::string args;
    int exitCode;
    std::string text;
  };
  const Case cases[] = {
      {"/nonexistent/libNothing.so", 1, "the file cannot be loaded: /nonexistent/libNothing.so"},
      {"-u /nonexistent/libNothing.so", 1, "DllUnregisterServer"},
      {std::string("'") + NOT_A_COMPONENT_PATH + "'", 1,
       "the file is not a component that registers itself (0x800401F9)"},
      {"", 2, "no FILE given"},
      {"''", 2, "no FILE given"},
      {"--frobnicate x.so", 2, "'--frobnicate'"},
      {"a.so b.so", 2, "one FILE only, not also b.so"},
  };
  for (const Case& c : cases) {
    const Finished run = Shell(Command(c.args));
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << "\n" << run.output;
  }
  EXPECT_EQ(store.Text(), "");
}

TEST(RegisterCommandTest, ADamagedStoreIsReportedAndKept) {
  com::TestStore store;
  const std::string damaged = "[Unterminated\n";
  std::ofstream(store.path()) << damaged;
  const Finished run = Shell(Command(std::string("'") + VARNEL_PATH + "'"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("the registration store cannot be read or is damaged (0x80040150)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(store.Text(), damaged);
}

// A user's private store, registered into by root with the user's store,
// stays the user's: the user still activates the class and unregisters it.
// The user is unknown to the system, so root's rewrite shows no group of
// theirs: the overflow group.
TEST(RegisterCommandTest, ARegistrationByRootLeavesTheUsersStoreTheirs) {
  com::TestStore store;
  ASSERT_EQ(chown(store.dir().c_str(), 4242, 4343), 0);
  std::ofstream(store.path()) << "[Kept]\n";
  ASSERT_EQ(chown(store.path().c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(store.path().c_str(), 0600), 0);
  const std::string component = std::string("'") + VARNEL_PATH + "'";

  Finished run = Shell(Command(component));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  struct stat st;
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, files::kOverflowGroup);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  EXPECT_TRUE(sandbox::RunAsUser({4242, 4343, {}}, [&component] {
    IUnknown* object = nullptr;
    const HRESULT created = CoCreateInstance(CLSID_Melvane, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IUnknown, reinterpret_cast<void**>(&object));
    if (object != nullptr) object->Release();
    const Finished unregistered = Shell(Command("--unregister " + component));
    if (created == S_OK && unregistered.exitCode == 0) return true;
    std::fprintf(stderr, "as the user: created 0x%08X, unregistered %d: %s\n",
                 static_cast<unsigned>(created), unregistered.exitCode,
                 unregistered.output.c_str());
    return false;
  }));
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Varnel.Melvane", &clsid), CO_E_CLASSSTRING);
  // Root takes nothing from a user's store, so the text tells what it holds.
  EXPECT_NE(store.Text().find("[Kept]"), std::string::npos);
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
}

}  // namespace
}  // namespace varnel_test
