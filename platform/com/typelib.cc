// Type library objects made from a parsed library text.
#include "platform/com/typelib.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "disp_call.h"
#include "platform/com/codepage.h"
#include "platform/com/resources.h"
#include "typelib_source.h"

namespace com {

namespace {

// IUnknown and IDispatch come first in the virtual table of a dual interface.
constexpr int kDispatchSlots = 7;

bool SameName(std::u16string_view a, const OLECHAR* b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  size_t i = 0;
  // Only A to Z are folded. The test for b's end comes first, so b is never read past its
  // terminator, and after the loop b must end as well: "ab" equals "AB" but not "abc".
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || lower(a[i]) != lower(b[i])) return false;
  }
  return b[i] == 0;
}

// A new string for out, when out is not null.
HRESULT SetString(const std::string& utf8, BSTR* out) {
  // A caller passes null for a string it does not want, which counts as success.
  if (out == nullptr) return S_OK;
  *out = nullptr;
  try {
    *out = Bstr(FromUtf8(utf8)).Detach();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

class TypeLibObject;

// One interface or class of a library, owned by the TypeLibObject. The descriptions it hands out
// point into the object itself and carry no reference, so they are valid only while the caller
// keeps the library alive.
class TypeInfoObject final : public ITypeInfo {
 public:
  TypeInfoObject(ITypeLib* lib, const TypeSource& source);

  // Connects a class to the interfaces it implements, all of the library.
  void Link(const std::vector<std::unique_ptr<TypeInfoObject>>& infos, const TypeSource& source);

  const GUID& guid() const { return attr_.guid; }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
      *object = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Type informations live as long as their library.
  ULONG AddRef() override { return lib_->AddRef(); }
  // The last release deletes the library and this object with it, so nothing here may be used
  // after it.
  ULONG Release() override { return lib_->Release(); }

  HRESULT GetTypeAttr(const TYPEATTR** attr) override {
    if (attr == nullptr) return E_POINTER;
    *attr = &attr_;
    return S_OK;
  }

  HRESULT GetFuncDesc(UINT index, const FUNCDESC** desc) override {
    if (desc == nullptr) return E_POINTER;
    if (index >= functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *desc = &functions_[index].desc;
    return S_OK;
  }

  HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
    if (names == nullptr || count == nullptr) return E_POINTER;
    *count = 0;
    const Function* f = Find(id);
    if (f == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    // The function's own name comes first and its parameters follow in order, so names[1] belongs
    // to parameter 0.
    std::vector<const std::string*> all = {&f->source.name};
    for (const ParamSource& p : f->source.params) all.push_back(&p.name);
    for (UINT i = 0; i < max && i < all.size(); ++i) {
      names[i] = nullptr;
      // A parameter without a name gives a null string but is still counted, which keeps the later
      // names at their positions.
      const HRESULT hr = all[i]->empty() ? S_OK : SetString(*all[i], &names[i]);
      if (FAILED(hr)) {
        for (UINT j = 0; j < i; ++j) SysFreeString(names[j]);
        return hr;
      }
      *count = i + 1;
    }
    return S_OK;
  }

  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString) override {
    const std::string* n = &source_.name;
    const std::string* help = &source_.help;
    // MEMBERID_NIL asks about the type itself, and any other id about one of its functions.
    if (id != MEMBERID_NIL) {
      const Function* f = Find(id);
      if (f == nullptr) return TYPE_E_ELEMENTNOTFOUND;
      n = &f->source.name;
      help = &f->source.help;
    }
    HRESULT hr = SetString(*n, name);
    if (SUCCEEDED(hr)) hr = SetString(*help, docString);
    if (FAILED(hr) && name != nullptr) SysFreeString(*name);
    return hr;
  }

  HRESULT GetImplType(UINT index, INT* flags, ITypeInfo** info) override {
    if (flags == nullptr || info == nullptr) return E_POINTER;
    if (index >= implemented_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = implemented_[index].second;
    *info = implemented_[index].first;
    (*info)->AddRef();
    return S_OK;
  }

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    const Function* found = nullptr;
    for (const Function& f : functions_) {
      if (SameName(f.name, names[0])) found = &f;
    }
    HRESULT hr = S_OK;
    ids[0] = found ? found->desc.memid : DISPID_UNKNOWN;
    if (found == nullptr) hr = DISP_E_UNKNOWNNAME;
    // names[0] is the function and the rest are its parameters, whose ids are their positions. For
    // Add(a, b), the names Add and b give Add's member id and 1. An unknown name sets the error
    // but does not stop the loop, so the other ids are still filled in.
    for (UINT i = 1; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (size_t p = 0; found != nullptr && p < found->paramNames.size(); ++p) {
        if (!found->paramNames[p].empty() && SameName(found->paramNames[p], names[i])) {
          ids[i] = static_cast<MEMBERID>(p);
        }
      }
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO*, UINT* argErr) override {
    if (instance == nullptr) return E_INVALIDARG;
    const Function* f = Find(id);
    // Functions are called as methods; a scripting host may call one without
    // arguments as a property it reads.
    if (f == nullptr || (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
      return DISP_E_MEMBERNOTFOUND;
    }
    // Exceptions must not cross the interface to a caller that expects an HRESULT, so running out
    // of memory becomes an error code.
    try {
      return f->call->Call(instance, params, result, argErr);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  // desc points into the buffer of params, so params must not grow once desc is filled in. The
  // strings are kept in UTF-16 too, so that looking up names need not convert them each time.
  struct Function {
    MethodSource source;
    std::u16string name;
    std::vector<std::u16string> paramNames;
    std::vector<ELEMDESC> params;
    FUNCDESC desc;
    std::unique_ptr<const CallDescription> call;
  };

  const Function* Find(MEMBERID id) const {
    for (const Function& f : functions_) {
      if (f.desc.memid == id) return &f;
    }
    return nullptr;
  }

  // Not counted. The library owns this object, so a reference held here would form a cycle and
  // neither would ever be freed.
  ITypeLib* lib_;
  TypeSource source_;
  TYPEATTR attr_;
  std::vector<Function> functions_;
  // Borrowed pointers to other types of the same library, each with the flags from the class's
  // declaration.
  std::vector<std::pair<TypeInfoObject*, INT>> implemented_;
};

TypeInfoObject::TypeInfoObject(ITypeLib* lib, const TypeSource& source)
    : lib_(lib), source_(source), attr_{} {
  attr_.guid = source.guid;
  attr_.typekind = source.kind;
  attr_.wTypeFlags = source.flags;
  attr_.cFuncs = static_cast<WORD>(source.methods.size());
  attr_.cImplTypes = static_cast<WORD>(source.implements.size());
  functions_.resize(source.methods.size());
  for (size_t i = 0; i < functions_.size(); ++i) {
    Function& f = functions_[i];
    f.source = source.methods[i];
    f.name = FromUtf8(f.source.name);
    for (const ParamSource& p : f.source.params) {
      f.paramNames.push_back(FromUtf8(p.name));
      f.params.push_back({p.vt, p.flags});
    }
    f.desc.memid = f.source.id;
    // A byte offset into the virtual table, past the inherited slots. With 8-byte pointers,
    // function 0 is in slot 7 at offset 56 and function 2 in slot 9 at offset 72.
    f.desc.oVft = static_cast<SHORT>((kDispatchSlots + i) * sizeof(void*));
    f.desc.cParams = static_cast<SHORT>(f.params.size());
    // Taken only after the loop above, because push_back can move the buffer.
    f.desc.lprgelemdescParam = f.params.data();
    // Built last, from a description that is already complete.
    f.call = std::make_unique<const CallDescription>(f.desc);
  }
}

void TypeInfoObject::Link(const std::vector<std::unique_ptr<TypeInfoObject>>& infos,
                          const TypeSource& source) {
  for (const ImplementsSource& impl : source.implements) {
    for (const auto& info : infos) {
      // Only interfaces can be implemented, so a class of the same name is passed over. Names
      // match in any ASCII letter case.
      if (info->source_.kind == TKIND_INTERFACE &&
          SameName(FromUtf8(impl.name), FromUtf8(info->source_.name).c_str())) {
        implemented_.emplace_back(info.get(), impl.flags);
      }
    }
  }
}

// Owns the types and holds the one reference count that they share. A caller who keeps just a type
// information therefore keeps the whole library, and the count starts at 1 for the reference that
// CreateTypeLib hands out.
class TypeLibObject final : public ITypeLib {
 public:
  explicit TypeLibObject(const LibrarySource& source) : source_(source), attr_{} {
    attr_.guid = source.guid;
    attr_.lcid = source.lcid;
    attr_.syskind = source.syskind;
    attr_.wMajorVerNum = source.major;
    attr_.wMinorVerNum = source.minor;
    for (const TypeSource& t : source.types) {
      infos_.push_back(std::make_unique<TypeInfoObject>(this, t));
    }
    // Linking waits until all types exist, since a class may be listed before its interfaces. The
    // infos were made in the order of source.types, so the same index fits both.
    for (size_t i = 0; i < infos_.size(); ++i) infos_[i]->Link(infos_, source.types[i]);
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeLib) {
      *object = static_cast<ITypeLib*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    // The acquire and release order makes what other threads did with the object before their own
    // release visible here before it is deleted.
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  UINT GetTypeInfoCount() override { return static_cast<UINT>(infos_.size()); }

  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *info = infos_[index].get();
    // A type information has no count of its own, so the library is what gains the reference.
    AddRef();
    return S_OK;
  }

  HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    for (const auto& t : infos_) {
      if (t->guid() == guid) {
        *info = t.get();
        AddRef();
        return S_OK;
      }
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetLibAttr(const TLIBATTR** attr) override {
    if (attr == nullptr) return E_POINTER;
    *attr = &attr_;
    return S_OK;
  }

  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString) override {
    // Index -1 means the library itself, and 0 and up its types.
    if (index < -1 || index >= static_cast<INT>(infos_.size())) return TYPE_E_ELEMENTNOTFOUND;
    if (index >= 0)
      return infos_[static_cast<size_t>(index)]->GetDocumentation(MEMBERID_NIL, name, docString);
    HRESULT hr = SetString(source_.name, name);
    if (SUCCEEDED(hr)) hr = SetString(source_.help, docString);
    if (FAILED(hr) && name != nullptr) SysFreeString(*name);
    return hr;
  }

 private:
  // Private, so that code outside the class cannot delete the object or put it on the stack.
  // Release is the way it ends.
  ~TypeLibObject() = default;

  std::atomic<ULONG> refs_{1};
  LibrarySource source_;
  TLIBATTR attr_;
  std::vector<std::unique_ptr<TypeInfoObject>> infos_;
};

}  // namespace

HRESULT CreateTypeLib(LibrarySource source, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = nullptr;
  try {
    *lib = new TypeLibObject(source);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace com

namespace com {
namespace {

// The library of the text of a module's TYPELIB resource 1, when it has one.
HRESULT TypeLibOfResource(const std::optional<std::string>& text, ITypeLib** lib) {
  LibrarySource source;
  std::string error;
  // A module without the resource and a text that does not parse give the same error.
  if (!text || !ParseTypeLibSource(*text, &source, &error)) return TYPE_E_CANTLOADLIBRARY;
  return CreateTypeLib(std::move(source), lib);
}

}  // namespace

HRESULT LoadTypeLibFromResources(std::string_view resources, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = nullptr;
  // The search and the parsing copy strings before CreateTypeLib is reached, so its own handler
  // for lack of memory does not cover them.
  try {
    return TypeLibOfResource(FindResource(resources, "TYPELIB", 1), lib);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace com

HRESULT LoadTypeLib(const char* path, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = nullptr;
  if (path == nullptr) return E_INVALIDARG;
  try {
    // The resource is read from the module's file, so none of the module's code runs.
    return com::TypeLibOfResource(com::FindModuleResource(path, "TYPELIB", 1), lib);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
