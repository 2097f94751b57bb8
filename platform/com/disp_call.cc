#include "disp_call.h"

#include <memory>

namespace com {

namespace {

// One argument as the called function receives it.
union Slot {
  SHORT i2;
  INT i;
  LONG i4;
  BSTR bstr;
  void* pointer;
};

ffi_type* FfiType(VARTYPE vt) {
  if (vt & VT_BYREF) return &ffi_type_pointer;
  switch (vt) {
    case VT_I2:
      return &ffi_type_sint16;
    case VT_I4:
    case VT_INT:
      return &ffi_type_sint32;
    default:
      return &ffi_type_pointer;
  }
}

// The value of a variant of exactly type vt, as a slot.
Slot ValueOf(const VARIANT& v, VARTYPE vt) {
  Slot s{};
  switch (vt) {
    case VT_I2:
      s.i2 = v.iVal;
      break;
    case VT_I4:
      s.i4 = v.lVal;
      break;
    case VT_INT:
      s.i = v.intVal;
      break;
    default:
      s.bstr = v.bstrVal;
      break;
  }
  return s;
}

// The variable a reference variant points at.
void* Target(const VARIANT& v) {
  switch (v.vt & ~VT_BYREF) {
    case VT_I2:
      return v.piVal;
    case VT_I4:
      return v.plVal;
    case VT_INT:
      return v.pintVal;
    case VT_BSTR:
      return v.pbstrVal;
    default:
      return v.pvarVal;
  }
}

// Makes own an empty variable of the type an out parameter points at and
// returns its address.
void* OwnVariable(VARIANT& own, VARTYPE pointee) {
  if (pointee == VT_VARIANT) return &own;
  own.vt = pointee;
  switch (pointee) {
    case VT_I2:
      return &own.iVal;
    case VT_I4:
      return &own.lVal;
    case VT_INT:
      return &own.intVal;
    default:
      own.bstrVal = nullptr;
      return &own.bstrVal;
  }
}

// What one call needs for each parameter: the slot the function receives,
// a variable of the call's own for a conversion or an out value that is
// dropped, and for libffi the addresses of the instance pointer and the
// slots. Functions of usual size keep it on the stack: a call allocates
// nothing of its own.
class Frame {
 public:
  Frame(void** instance, size_t n) : n_(n) {
    if (n > kInline) {
      heapEntries_ = std::make_unique<Entry[]>(n);
      heapValues_ = std::make_unique<void*[]>(n + 1);
      entries_ = heapEntries_.get();
      values_ = heapValues_.get();
    }
    values_[0] = instance;
    for (size_t i = 0; i < n; ++i) {
      VariantInit(&entries_[i].own);
      values_[i + 1] = &entries_[i].slot;
    }
  }
  ~Frame() {
    for (size_t i = 0; i < n_; ++i) VariantClear(&entries_[i].own);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Slot& slot(size_t i) { return entries_[i].slot; }
  VARIANT& own(size_t i) { return entries_[i].own; }
  void** values() { return values_; }

 private:
  struct Entry {
    Slot slot;
    VARIANT own;
  };
  static constexpr size_t kInline = 16;

  size_t n_;
  Entry inlineEntries_[kInline];
  void* inlineValues_[kInline + 1];
  std::unique_ptr<Entry[]> heapEntries_;
  std::unique_ptr<void*[]> heapValues_;
  Entry* entries_ = inlineEntries_;
  void** values_ = inlineValues_;
};

}  // namespace

CallDescription::CallDescription(const FUNCDESC& desc)
    : params_(desc.lprgelemdescParam, desc.lprgelemdescParam + desc.cParams),
      oVft_(desc.oVft),
      types_(params_.size() + 1) {
  types_[0] = &ffi_type_pointer;
  for (size_t i = 0; i < params_.size(); ++i) {
    if (params_[i].wParamFlags & PARAMFLAG_FRETVAL) {
      retval_ = static_cast<int>(i);
    } else {
      ++expected_;
    }
    types_[i + 1] = FfiType(params_[i].vt);
  }
  // A description libffi cannot take fails every call, as it would have each time.
  prepared_ = ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(types_.size()),
                           &ffi_type_sint32, types_.data()) == FFI_OK;
}

HRESULT CallDescription::Call(void* instance, DISPPARAMS* params, VARIANT* result,
                              UINT* argErr) const {
  if (params == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params->cArgs != expected_) return DISP_E_BADPARAMCOUNT;
  if (expected_ > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  if (result != nullptr) VariantInit(result);

  const size_t n = params_.size();
  Frame frame(&instance, n);
  for (size_t i = 0; i < n; ++i) {
    const ELEMDESC& p = params_[i];
    if (static_cast<int>(i) == retval_) {
      frame.slot(i).pointer = OwnVariable(frame.own(i), p.vt & ~VT_BYREF);
      continue;
    }
    const UINT index = params->cArgs - 1 - static_cast<UINT>(i);
    const VARIANT& arg = params->rgvarg[index];
    if (p.vt & VT_BYREF) {
      frame.slot(i).pointer =
          arg.vt == p.vt ? Target(arg) : OwnVariable(frame.own(i), p.vt & ~VT_BYREF);
    } else if (arg.vt == p.vt) {
      frame.slot(i) = ValueOf(arg, p.vt);
    } else {
      const HRESULT hr = VariantChangeType(&frame.own(i), &arg, 0, p.vt);
      if (FAILED(hr)) {
        if (argErr != nullptr) *argErr = index;
        return hr;
      }
      frame.slot(i) = ValueOf(frame.own(i), p.vt);
    }
  }
  if (!prepared_) return E_UNEXPECTED;

  using Function = void (*)();
  Function* table = *static_cast<Function**>(instance);
  ffi_arg returned = 0;
  // libffi only reads the description, which calls from several threads share.
  ffi_call(const_cast<ffi_cif*>(&cif_), table[oVft_ / static_cast<SHORT>(sizeof(Function))],
           &returned, frame.values());
  const auto hr = static_cast<HRESULT>(static_cast<int32_t>(returned));

  if (SUCCEEDED(hr) && retval_ >= 0 && result != nullptr) {
    *result = frame.own(static_cast<size_t>(retval_));
    VariantInit(&frame.own(static_cast<size_t>(retval_)));
  }
  return hr;
}

}  // namespace com
