/*
 * Runs registration scripts against a store made for each test and checks what they leave behind.
 * Most of the tests share kScript and kModule: they register, sometimes alter the store through
 * Registry::Update as another program might, run the script again and read the result back. The
 * others feed in malformed or deeply nested scripts and look at the result code and at whether the
 * store's text is still empty.
 */
#include "registrar.h"

#include "gtest/gtest.h"
#include "platform/com/testing/test_store.h"

namespace com {
namespace {

// Holds a plain key, a NoRemove key with a ForceRemove key inside, a named value and a quoted
// name, so that one run passes through each removal rule.
constexpr char kScript[] = R"(
HKCR
{
	Sample.Widget.1 = s 'Widget Class'
	{
		CLSID = s '{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}'
	}
	NoRemove CLSID
	{
		ForceRemove {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} = s 'Widget Class'
		{
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'both'
			}
		}
	}
	'Quoted Name' = s 'it''s 100%% done'
	{
		val Extra = s 'x'
	}
}
)";

// The quote and the blank in the path would break the script if replacements were made before it
// is split into tokens.
const std::map<std::string, std::string> kModule = {{"MODULE", "/opt/it's here/libwidget.so"}};

// Gives "(none)" for a missing key as well as a missing value, which keeps both apart from a value
// that is empty.
std::string Value(const RegistryKey& root, const std::string& path, const std::string& name = "") {
  const RegistryKey* key = root.Find(path);
  const std::string* v = key ? key->Value(name) : nullptr;
  return v ? *v : "(none)";
}

constexpr char kClassKey[] = "CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

TEST(RegistrarTest, WritesKeysValuesAndReplacements) {
  TestStore store;
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, true), S_OK);
  const RegistryKey root = store.Read();
  EXPECT_EQ(Value(root, "Sample.Widget.1"), "Widget Class");
  EXPECT_EQ(Value(root, "Sample.Widget.1\\CLSID"), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(Value(root, kClassKey), "Widget Class");
  EXPECT_EQ(Value(root, std::string(kClassKey) + "\\InprocServer32"),
            "/opt/it's here/libwidget.so");
  EXPECT_EQ(Value(root, std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"), "both");
  // The script's it''s gives it's, and its 100%% gives 100%.
  EXPECT_EQ(Value(root, "Quoted Name"), "it's 100% done");
  EXPECT_EQ(Value(root, "Quoted Name", "Extra"), "x");
}

TEST(RegistrarTest, UnregistrationKeepsNoRemoveKeysAndWhatOthersAdded) {
  TestStore store;
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, true), S_OK);
  // Adds one key below a NoRemove key and one below a plain key, the two places where
  // unregistration has to spare it.
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              root.Create("CLSID\\{00000000-1111-2222-3333-444444444444}");  // another class
              root.Create("Quoted Name\\Foreign");                           // another's subkey
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, false), S_OK);
  const RegistryKey root = store.Read();
  EXPECT_EQ(root.Find("Sample.Widget.1"), nullptr);
  EXPECT_EQ(root.Find(kClassKey), nullptr);
  EXPECT_NE(root.Find("CLSID\\{00000000-1111-2222-3333-444444444444}"), nullptr);
  // A plain key with a subkey left keeps its default value but loses the script's named ones.
  ASSERT_NE(root.Find("Quoted Name\\Foreign"), nullptr);
  // The named values are removed before the check for subkeys, so Extra is gone although the key
  // stays.
  EXPECT_EQ(Value(root, "Quoted Name", "Extra"), "(none)");
  // Unregistering again finds nothing to do.
  EXPECT_EQ(RunRegistrationScript(kScript, kModule, false), S_OK);
}

TEST(RegistrarTest, NoRemoveKeyStaysEvenWhenEmpty) {
  TestStore store;
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, true), S_OK);
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, false), S_OK);
  const RegistryKey root = store.Read();
  ASSERT_NE(root.Find("CLSID"), nullptr);
  // The class key was the only one the script put here, and ForceRemove took it away whole.
  EXPECT_TRUE(root.Find("CLSID")->subkeys().empty());
}

TEST(RegistrarTest, ForceRemoveRewritesATamperedKeyWhole) {
  TestStore store;
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, true), S_OK);
  // Adds a subkey and a value that the script does not know, changes a value it sets and removes
  // another. Overwriting alone would mend the last two but leave both strays.
  ASSERT_EQ(Registry::Update([](RegistryKey& root) {
              RegistryKey* key = root.Find(kClassKey);
              key->Create("Stray\\Deeper");
              key->SetValue("Stray", "1");
              key->Find("InprocServer32")->SetValue("", "/elsewhere.so");
              key->Find("InprocServer32")->RemoveValue("ThreadingModel");
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(RunRegistrationScript(kScript, kModule, true), S_OK);
  const RegistryKey root = store.Read();
  const RegistryKey* key = root.Find(kClassKey);
  // Stops the test here, since the checks below dereference key.
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Find("Stray"), nullptr);
  EXPECT_EQ(key->Value("Stray"), nullptr);
  EXPECT_EQ(Value(root, std::string(kClassKey) + "\\InprocServer32"),
            "/opt/it's here/libwidget.so");
  EXPECT_EQ(Value(root, std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"), "both");
}

// The last script parses and fails only when the store refuses the long name, after A has been
// created, so it shows that a change begun is dropped. The others fail before the store is
// touched.
TEST(RegistrarTest, MalformedScriptsChangeNothing) {
  TestStore store;
  const std::string kBad[] = {
      "HKLM { A = s 'x' }",      // a root other than the classes root
      "HKCR { A = s 'x' ",       // no closing brace
      "HKCR { A = d '1' }",      // a value type other than s
      "HKCR { A = s x }",        // an unquoted value
      "HKCR { A = s 'x }",       // an unterminated text
      "HKCR { '%UNKNOWN%' }",    // a replacement without a value
      "HKCR { 'a%b' }",          // a lone %
      "HKCR { 'A\\B' }",         // a name holding the separator
      "HKCR { val A = s 'x' }",  // a value outside a key
      "HKCR { NoRemove }",       // a keyword without its name
      "HKCR { A { " + std::string(kMaxKeyNameLength + 1, 'N') + " } }",  // a key name too long
  };
  for (const std::string& script : kBad) {
    EXPECT_EQ(RunRegistrationScript(script, kModule, true), E_UNEXPECTED) << script;
  }
  EXPECT_EQ(store.Text(), "");
}

// HKCR { K { K { ... } } } with depth nested keys.
std::string NestedScript(size_t depth) {
  // The second loop runs once more than the first, to close the root's brace: depth 2 gives HKCR {
  // K { K { } } }.
  std::string script = "HKCR {";
  for (size_t i = 0; i < depth; ++i) script += " K {";
  for (size_t i = 0; i <= depth; ++i) script += " }";
  return script;
}

TEST(RegistrarTest, KeysNestedTooDeepAreRefused) {
  TestStore store;
  // Without a limit checked during parsing, this many levels could exhaust the stack; the next
  // script is just one level over the limit.
  EXPECT_EQ(RunRegistrationScript(NestedScript(100000), kModule, true), E_UNEXPECTED);
  EXPECT_EQ(RunRegistrationScript(NestedScript(kMaxKeyDepth + 1), kModule, true), E_UNEXPECTED);
  EXPECT_EQ(store.Text(), "");
}

TEST(RegistrarTest, KeysAsDeepAsTheStoreAllowsComeAndGo) {
  TestStore store;
  ASSERT_EQ(RunRegistrationScript(NestedScript(kMaxKeyDepth), kModule, true), S_OK);
  std::string path = "K";
  // Starts from one K, so the path ends up with kMaxKeyDepth names.
  for (size_t i = 1; i < kMaxKeyDepth; ++i) path += "\\K";
  EXPECT_NE(store.Read().Find(path), nullptr);
  ASSERT_EQ(RunRegistrationScript(NestedScript(kMaxKeyDepth), kModule, false), S_OK);
  // The innermost key goes first, which leaves its parent empty in turn, up to the root.
  EXPECT_TRUE(store.Read().subkeys().empty());
}

}  // namespace
}  // namespace com
