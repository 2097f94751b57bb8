/*
 * Turns a registration script into a tree of keys and applies that tree to the store. Tokens
 * splits the text and fills in the replacements, Parser builds the ScriptKey tree by recursive
 * descent, and Register or Unregister walks it inside one Registry::Update. Errors of syntax are
 * thrown as ScriptError and end the run before the store is opened for change.
 */
#include "registrar.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/com/registry.h"

namespace com {

namespace {

// Stays within this code: RunRegistrationScript turns it into E_UNEXPECTED and drops the text.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Token {
  std::string text;
  // A quoted token is never a keyword, brace or "=", so 'val' or '{' can serve as a name.
  bool quoted;
};

struct ScriptKey {
  std::string name;
  bool noRemove = false;
  bool forceRemove = false;
  // Unset when the script gives no default value; registration then leaves one already in the
  // store alone.
  std::optional<std::string> value;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<ScriptKey> subkeys;
};

bool IsKeyword(const Token& t, std::string_view word) {
  if (t.quoted || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which a plain char beyond ASCII
    // may have.
    if (std::tolower(static_cast<unsigned char>(t.text[i])) !=
        std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

// Works in one pass and does not scan inserted text again, so a module path holding a % is taken
// as it is. In "100%% done" the first % finds its partner right after it, the name between is
// empty, and one % comes out.
std::string Replace(const std::string& text,
                    const std::map<std::string, std::string>& replacements) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const size_t end = text.find('%', i + 1);
    if (end == std::string::npos) throw ScriptError("a % without its closing %");
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name.empty()) {
      out += '%';
    } else {
      const auto it = replacements.find(name);
      if (it == replacements.end()) throw ScriptError("no value for %" + name + "%");
      out += it->second;
    }
    // The loop's own step then passes the closing %.
    i = end;
  }
  return out;
}

// Tokens are separated by blanks; braces and "=" stand apart like words, so
// that a class identifier in braces is one name.
std::vector<Token> Tokens(std::string_view script,
                          const std::map<std::string, std::string>& replacements) {
  std::vector<Token> tokens;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < script.size()) {
    if (blank(script[i])) {
      ++i;
    } else if (script[i] == '\'') {
      std::string text;
      for (++i;; ++i) {
        if (i == script.size()) throw ScriptError("a text without its closing quote");
        if (script[i] == '\'') {
          if (i + 1 < script.size() && script[i + 1] == '\'') {
            text += '\'';
            ++i;
            continue;
          }
          break;
        }
        text += script[i];
      }
      ++i;
      // Replacing after the split keeps a value with blanks, quotes or braces within its one
      // token.
      tokens.push_back({Replace(text, replacements), true});
    } else {
      // A quote opens a text only at the start of a token; inside a word it is an ordinary
      // character.
      std::string word;
      while (i < script.size() && !blank(script[i])) word += script[i++];
      tokens.push_back({Replace(word, replacements), false});
    }
  }
  return tokens;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::vector<ScriptKey> Script() {
    std::vector<ScriptKey> keys;
    while (pos_ < tokens_.size()) {
      const Token& root = Next();
      if (!IsKeyword(root, "HKCR") && !IsKeyword(root, "HKEY_CLASSES_ROOT")) {
        throw ScriptError("a root other than HKCR: " + root.text);
      }
      Expect("{");
      // With no owner, a val directly below the root is refused.
      Body(&keys, nullptr, 1);
    }
    return keys;
  }

 private:
  const Token& Next() {
    if (pos_ == tokens_.size()) throw ScriptError("the script ends too early");
    return tokens_[pos_++];
  }
  bool Peek(std::string_view punctuation) const {
    return pos_ < tokens_.size() && !tokens_[pos_].quoted && tokens_[pos_].text == punctuation;
  }
  void Expect(std::string_view punctuation) {
    if (!Peek(punctuation)) throw ScriptError("expected " + std::string(punctuation));
    ++pos_;
  }
  std::string Name() {
    const Token& t = Next();
    if (!t.quoted && (t.text == "{" || t.text == "}" || t.text == "=")) {
      throw ScriptError("expected a name, found " + t.text);
    }
    // Names become store paths, where a backslash separates keys, and the empty value name stands
    // for the default value.
    if (t.text.empty() || t.text.find('\\') != std::string::npos) {
      throw ScriptError("a name that is empty or holds \\: " + t.text);
    }
    return t.text;
  }
  // "= s 'TEXT'"
  std::string StringValue() {
    Expect("=");
    if (!IsKeyword(Next(), "s")) throw ScriptError("a value type other than s");
    const Token& t = Next();
    if (!t.quoted) throw ScriptError("a value that is not quoted: " + t.text);
    return t.text;
  }

  // Keys (and, inside a key, named values) up to the closing brace; the keys
  // are depth names below the root, which the store allows up to kMaxKeyDepth.
  void Body(std::vector<ScriptKey>* keys, ScriptKey* owner, size_t depth) {
    while (!Peek("}")) {
      // Peek is also false at the end of the tokens, so this check must come before tokens_[pos_]
      // is read.
      if (pos_ == tokens_.size()) throw ScriptError("a { without its closing }");
      if (IsKeyword(tokens_[pos_], "val")) {
        if (owner == nullptr) throw ScriptError("a value outside a key");
        ++pos_;
        // Read in a statement of its own, because the order in which a call's arguments are
        // evaluated is not fixed.
        std::string name = Name();
        owner->values.emplace_back(std::move(name), StringValue());
        continue;
      }
      // Checked before descending, so it also bounds the recursion here and in Register and
      // Unregister. A key at the deepest level may still have braces, but only with values in
      // them.
      if (depth > kMaxKeyDepth) throw ScriptError("keys nested too deep");
      ScriptKey key;
      if (IsKeyword(tokens_[pos_], "NoRemove")) {
        key.noRemove = true;
        ++pos_;
      } else if (IsKeyword(tokens_[pos_], "ForceRemove")) {
        key.forceRemove = true;
        ++pos_;
      }
      key.name = Name();
      if (Peek("=")) key.value = StringValue();
      if (Peek("{")) {
        ++pos_;
        Body(&key.subkeys, &key, depth + 1);
      }
      keys->push_back(std::move(key));
    }
    ++pos_;
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
};

HRESULT Register(RegistryKey& parent, const ScriptKey& k) {
  // Drops stale subkeys and values that the script would not overwrite.
  if (k.forceRemove) parent.Remove(k.name);
  RegistryKey* key = parent.Create(k.name);
  // The parser does not check a name's length; a key the store refuses ends the run here.
  if (key == nullptr) return E_UNEXPECTED;
  if (k.value) key->SetValue("", *k.value);
  for (const auto& [name, text] : k.values) key->SetValue(name, text);
  for (const ScriptKey& sub : k.subkeys) {
    const HRESULT hr = Register(*key, sub);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void Unregister(RegistryKey& parent, const ScriptKey& k) {
  RegistryKey* key = parent.Find(k.name);
  if (key == nullptr) return;
  if (k.forceRemove) {
    parent.Remove(k.name);
    return;
  }
  // Subkeys go first, so that the test for emptiness below sees only what the script did not
  // remove.
  for (const ScriptKey& sub : k.subkeys) Unregister(*key, sub);
  // A NoRemove key keeps its own values too; only the script's subkeys below it have been dealt
  // with.
  if (k.noRemove) return;
  for (const auto& value : k.values) key->RemoveValue(value.first);
  // Only a remaining subkey keeps the key; otherwise its default value goes with it.
  if (key->subkeys().empty()) parent.Remove(k.name);
}

}  // namespace

HRESULT RunRegistrationScript(std::string_view script,
                              const std::map<std::string, std::string>& replacements,
                              bool doRegister) {
  std::vector<ScriptKey> keys;
  try {
    keys = Parser(Tokens(script, replacements)).Script();
  } catch (const ScriptError&) {
    return E_UNEXPECTED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // A failure returned from the callback leaves the store as it was, even when earlier keys had
  // been created.
  return Registry::Update([&](RegistryKey& root) {
    for (const ScriptKey& k : keys) {
      if (!doRegister) {
        Unregister(root, k);
        continue;
      }
      const HRESULT hr = Register(root, k);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

}  // namespace com
