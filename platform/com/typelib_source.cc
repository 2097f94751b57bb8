/*
 * Turns the text of a type library into a LibrarySource, checking it on the way.
 * ParseTypeLibSource cuts the text into lines, Words cuts a line into words, and Parser::Statement
 * stores them in the library, type or method opened last. What can be judged only with the whole
 * text read, such as missing uuids or unknown interfaces, waits for Parser::Finish, which must
 * come after the last statement. Faults travel as SourceError up to ParseTypeLibSource, which adds
 * the line number and hands out the library only if there was none.
 */
#include "typelib_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace com {

namespace {

// A fault in the text, reported with its line.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compares without regard to case, one byte at a time.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 0x7F may have; hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The words of one line; a quoted text is one word, without its quotes.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  // Each round skips blanks, then takes one word. Carriage returns count as blanks, so lines
  // ending in \r\n read the same as those ending in \n.
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i == line.size()) return words;
    std::string word;
    // Blanks inside the quotes belong to the word, and "" gives an empty word.
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) throw SourceError("a text without its closing quote");
        if (line[i] == '"') break;
        // Steps over the backslash only; the escaped character is then added below like any other.
        if (line[i] == '\\') {
          if (++i == line.size() || (line[i] != '"' && line[i] != '\\')) {
            throw SourceError("an escape other than \\\" or \\\\");
          }
        }
        word += line[i];
      }
      // Past the closing quote. No blank is needed after it: "a"b gives the two words a and b.
      ++i;
    } else {
      // Here a quote is an ordinary character, as it does not begin the word.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
}

// Reads a whole word as a number from 0 to max; what names the value in the message. Base 0 takes
// the base from the prefix: "10" is 10, "0x10" is 16 and "010" is 8, while "08" is refused because
// the octal reading stops at the 8.
unsigned long Number(const std::string& text, unsigned long max, const char* what) {
  // strtoul itself would skip leading blanks and accept a sign, wrapping "-1" round to a huge
  // value.
  if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(text[0])) {
    throw SourceError(std::string("not a number: ") + what);
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  // errno reports values too large for unsigned long, which max could not catch when it equals the
  // type's own limit.
  if (*end != '\0' || errno != 0 || v > max) {
    throw SourceError(std::string("not a number in range: ") + what);
  }
  return v;
}

// Takes one trailing "*" off and adds VT_BYREF for it: "BSTR*" gives VT_BSTR | VT_BYREF. A second
// "*" stays in the name and matches no type. The "*" must touch the type, since a blank would make
// it a word of its own.
VARTYPE ParamType(std::string type) {
  VARTYPE pointer = 0;
  if (!type.empty() && type.back() == '*') {
    pointer = VT_BYREF;
    type.pop_back();
  }
  if (type == "short") return VT_I2 | pointer;
  if (type == "int") return VT_INT | pointer;
  if (type == "long") return VT_I4 | pointer;
  if (type == "BSTR") return VT_BSTR | pointer;
  // A VARIANT is accepted by pointer only.
  if (type == "VARIANT" && pointer) return VT_VARIANT | pointer;
  throw SourceError(
      "a parameter type other than short, int, long, BSTR or a pointer to these "
      "or to VARIANT");
}

// "out,retval" must be written without a blank, or it would arrive as two words.
USHORT ParamFlags(const std::string& text) {
  if (text == "in") return PARAMFLAG_FIN;
  if (text == "out") return PARAMFLAG_FOUT;
  if (text == "out,retval") return PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
  throw SourceError("parameter direction other than in, out or out,retval");
}

// Keeps the place in the text as state: the open type is the last of lib_->types, and the open
// method is the last of that type's methods while inMethod_ is set.
class Parser {
 public:
  explicit Parser(LibrarySource* lib) : lib_(lib) {}

  // Takes one line's words, of which there must be at least one. Statements that open something or
  // are common to several places are handled here; the others go on by the kind of the open type.
  void Statement(const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "library") {
      if (seenLibrary_) throw SourceError("a second library");
      Args(w, 1);
      seenLibrary_ = true;
      lib_->name = w[1];
      return;
    }
    if (!seenLibrary_) throw SourceError("a statement before the library's");
    if (key == "interface" || key == "coclass") {
      Args(w, 1);
      // Interfaces and classes share one set of names, so a class cannot be called like an
      // interface, even in another case.
      for (const TypeSource& t : lib_->types) {
        if (SameName(t.name, w[1])) throw SourceError("a second type named " + w[1]);
      }
      TypeSource t{};
      t.kind = key == "interface" ? TKIND_INTERFACE : TKIND_COCLASS;
      t.name = w[1];
      lib_->types.push_back(std::move(t));
      // Both vectors grow together with types, so that back() and index i mean the same type in
      // all three.
      hasUuid_.push_back(false);
      hasBase_.push_back(false);
      // Closes the previous type's method. Left set, it would make method() take the last element
      // of the new type's empty list.
      inMethod_ = false;
      return;
    }
    if (key == "helpstring") {
      // A repeated helpstring replaces the earlier one, whereas a second uuid is refused.
      Args(w, 1);
      (method() ? method()->help : type() ? type()->help : lib_->help) = w[1];
      return;
    }
    if (key == "uuid") {
      Args(w, 1);
      // A uuid goes to the open type even after its methods have begun, as methods have none.
      const bool seen = type() ? hasUuid_.back() : seenLibUuid_;
      if (seen) throw SourceError("a second uuid");
      if (!GuidFromString(w[1], type() ? &type()->guid : &lib_->guid)) {
        throw SourceError("not a GUID in braces: " + w[1]);
      }
      if (type()) {
        hasUuid_.back() = true;
      } else {
        seenLibUuid_ = true;
      }
      return;
    }
    // The first type closes the library's own part: a version or lcid after it lands in one of the
    // other two branches and is unknown there.
    if (type() == nullptr) {
      LibraryStatement(w);
    } else if (type()->kind == TKIND_INTERFACE) {
      InterfaceStatement(w);
    } else {
      ClassStatement(w);
    }
  }

  // The helpstring and the importlib may be missing; the four checked here may not.
  void Finish() {
    if (!seenLibrary_) throw SourceError("no library");
    if (!seenLibUuid_ || !seenVersion_ || !seenLcid_ || !seenSyskind_) {
      throw SourceError("the library lacks its uuid, version, lcid or syskind");
    }
    CheckTypes();
  }

 private:
  // Checks what needs the whole text: every type complete, every class's
  // interfaces defined in the library.
  void CheckTypes() const {
    // Starting with the library's own GUID keeps a type from reusing that one too.
    std::set<std::string> guids = {GuidToString(lib_->guid)};
    for (size_t i = 0; i < lib_->types.size(); ++i) {
      const TypeSource& t = lib_->types[i];
      if (!hasUuid_[i]) throw SourceError(t.name + " has no uuid");
      if (!guids.insert(GuidToString(t.guid)).second) {
        throw SourceError(t.name + " shares its uuid with another");
      }
      if (t.kind == TKIND_INTERFACE) {
        if (!hasBase_[i]) throw SourceError(t.name + " has no base");
        if ((t.flags & TYPEFLAG_FDUAL) == 0) throw SourceError(t.name + " is not dual");
      }
      int defaults = 0;
      // Names are resolved here and not in ClassStatement, so a class may stand before the
      // interfaces it implements.
      for (const ImplementsSource& impl : t.implements) {
        if (impl.flags & IMPLTYPEFLAG_FDEFAULT) ++defaults;
        bool found = false;
        for (const TypeSource& other : lib_->types) {
          // Only interfaces count: naming another class is an error.
          found = found || (other.kind == TKIND_INTERFACE && SameName(other.name, impl.name));
        }
        if (!found) throw SourceError(t.name + " implements an unknown interface " + impl.name);
      }
      // No default at all is accepted.
      if (defaults > 1) throw SourceError(t.name + " has more than one default interface");
    }
  }

  // The pointer holds only until the next type is added, as the vector may then move its elements;
  // callers ask anew each time.
  TypeSource* type() { return lib_->types.empty() ? nullptr : &lib_->types.back(); }
  MethodSource* method() { return inMethod_ ? &type()->methods.back() : nullptr; }

  // n does not count the statement's own word, hence n + 1.
  static void Args(const std::vector<std::string>& w, size_t n) {
    if (w.size() != n + 1) {
      throw SourceError(w[0] + " takes " + std::to_string(n) + " word" + (n == 1 ? "" : "s"));
    }
  }

  void LibraryStatement(const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "version") {
      Args(w, 1);
      // Splits at the first dot: "2.3" gives 2 and 3, while "1.2.3" leaves "2.3" for the minor,
      // which Number refuses.
      const size_t dot = w[1].find('.');
      if (dot == std::string::npos) throw SourceError("a version other than MAJOR.MINOR");
      lib_->major = static_cast<WORD>(Number(w[1].substr(0, dot), 0xFFFF, "major version"));
      lib_->minor = static_cast<WORD>(Number(w[1].substr(dot + 1), 0xFFFF, "minor version"));
      seenVersion_ = true;
    } else if (key == "lcid") {
      Args(w, 1);
      lib_->lcid = static_cast<LCID>(Number(w[1], 0xFFFFFFFF, "lcid"));
      seenLcid_ = true;
    } else if (key == "syskind") {
      Args(w, 1);
      static const std::pair<const char*, SYSKIND> kKinds[] = {
          {"win16", SYS_WIN16}, {"win32", SYS_WIN32}, {"mac", SYS_MAC}, {"win64", SYS_WIN64}};
      for (const auto& k : kKinds) {
        if (w[1] == k.first) {
          lib_->syskind = k.second;
          seenSyskind_ = true;
        }
      }
      if (!seenSyskind_) throw SourceError("unknown syskind " + w[1]);
    } else if (key == "importlib") {
      Args(w, 1);
      // Nothing is loaded here; the import is noted for the base statement, which requires it.
      if (w[1] != "stdole2.tlb") throw SourceError("only stdole2.tlb can be imported");
      importsStdole_ = true;
    } else {
      throw SourceError("unknown statement " + key + " in the library");
    }
  }

  void InterfaceStatement(const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "base") {
      Args(w, 1);
      if (w[1] != "IDispatch") throw SourceError("a base other than IDispatch");
      if (!importsStdole_) throw SourceError("IDispatch without importlib stdole2.tlb");
      hasBase_.back() = true;
    } else if (key == "flags") {
      // Flags add up over several words and several lines.
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "dual") {
          // A dual interface is also marked as dispatchable.
          type()->flags |= TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
        } else if (w[i] == "oleautomation") {
          type()->flags |= TYPEFLAG_FOLEAUTOMATION;
        } else {
          throw SourceError("unknown interface flag " + w[i]);
        }
      }
    } else if (key == "method") {
      Args(w, 2);
      // The limit keeps the identifier from turning negative in the signed MEMBERID.
      const auto id = static_cast<MEMBERID>(Number(w[1], 0x7FFFFFFF, "dispatch identifier"));
      for (const MethodSource& m : type()->methods) {
        if (m.id == id) throw SourceError("a second method with the identifier " + w[1]);
        if (SameName(m.name, w[2])) throw SourceError("a second method named " + w[2]);
      }
      type()->methods.push_back({id, w[2], "", {}});
      inMethod_ = true;
    } else if (key == "param") {
      // There is no open method between the interface's own line and its first method.
      MethodSource* m = method();
      if (m == nullptr) throw SourceError("a parameter outside a method");
      if (w.size() != 3 && w.size() != 4) throw SourceError("param takes 2 or 3 words");
      // "param out,retval int* sum" gives the name sum, the type VT_INT | VT_BYREF and the flags
      // PARAMFLAG_FOUT | PARAMFLAG_FRETVAL.
      ParamSource p{w.size() == 4 ? w[3] : "", ParamType(w[2]), ParamFlags(w[1])};
      const bool pointer = (p.vt & VT_BYREF) != 0;
      if ((p.flags & PARAMFLAG_FOUT) != 0 && !pointer)
        throw SourceError("an out parameter by value");
      if ((p.flags & PARAMFLAG_FIN) != 0 && pointer)
        throw SourceError("an in parameter by pointer");
      // Since nothing may follow a retval, there can be no second one either.
      if (!m->params.empty() && (m->params.back().flags & PARAMFLAG_FRETVAL) != 0) {
        throw SourceError("a parameter after the retval");
      }
      for (const ParamSource& q : m->params) {
        // Unnamed parameters are left out of the comparison, so a method may have several.
        if (!p.name.empty() && SameName(q.name, p.name)) {
          throw SourceError("a second parameter named " + p.name);
        }
      }
      m->params.push_back(std::move(p));
    } else {
      throw SourceError("unknown statement " + key + " in an interface");
    }
  }

  void ClassStatement(const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "flags") {
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] != "cancreate") throw SourceError("unknown class flag " + w[i]);
        type()->flags |= TYPEFLAG_FCANCREATE;
      }
    } else if (key == "implements") {
      // The word default counts as a mark only when an interface follows it.
      if (w.size() == 3 && w[1] == "default") {
        type()->implements.push_back({w[2], IMPLTYPEFLAG_FDEFAULT});
      } else {
        Args(w, 1);
        type()->implements.push_back({w[1], 0});
      }
    } else {
      throw SourceError("unknown statement " + key + " in a coclass");
    }
  }

  // Not owned; it must outlive the parser.
  LibrarySource* lib_;
  bool inMethod_ = false;
  // Kept beside the types because a TypeSource does not tell a uuid that was given from one still
  // zero.
  std::vector<bool> hasUuid_;  // per type
  std::vector<bool> hasBase_;
  // Flags and not tests of the values, because 0 is a valid lcid and version number.
  bool seenLibrary_ = false;
  bool seenLibUuid_ = false;
  bool seenVersion_ = false;
  bool seenLcid_ = false;
  bool seenSyskind_ = false;
  bool importsStdole_ = false;
};

}  // namespace

// Fills a local library and moves it to *lib at the end, so a fault leaves *lib as it was. *error
// is written only on a fault. Exceptions other than SourceError pass through to the caller.
bool ParseTypeLibSource(std::string_view text, LibrarySource* lib, std::string* error) {
  LibrarySource parsed{};
  Parser parser(&parsed);
  int line = 0;
  try {
    size_t start = 0;
    // With <= an empty text still makes one round, and a text ending in a newline makes one more
    // for the empty line after it. The last round sets start to size() + 1, which ends the loop.
    while (start <= text.size()) {
      ++line;
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view current = text.substr(start, end - start);
      start = end + 1;
      const size_t first = current.find_first_not_of(" \t\r");
      // Comment lines are dropped before Words sees them, so a lone quote in a comment does no
      // harm. A "#" further along a line is part of a word.
      if (first == std::string_view::npos || current[first] == '#') continue;
      parser.Statement(Words(current));
    }
    // 0 marks faults that belong to no single line; the handler then leaves the line number out.
    line = 0;
    parser.Finish();
  } catch (const SourceError& e) {
    *error = line > 0 ? "line " + std::to_string(line) + ": " + e.what() : e.what();
    return false;
  }
  *lib = std::move(parsed);
  return true;
}

}  // namespace com
