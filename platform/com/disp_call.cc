#include "disp_call.h"

#include <ffi.h>

#include <utility>
#include <vector>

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
void* OwnVariable(Variant& own, VARTYPE pointee) {
  if (pointee == VT_VARIANT) return static_cast<VARIANT*>(&own);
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

}  // namespace

HRESULT CallFunction(void* instance, const FUNCDESC& desc, DISPPARAMS* params, VARIANT* result,
                     UINT* argErr) {
  if (params == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const auto n = static_cast<UINT>(desc.cParams);
  UINT expected = 0;
  for (UINT i = 0; i < n; ++i) {
    if ((desc.lprgelemdescParam[i].wParamFlags & PARAMFLAG_FRETVAL) == 0) ++expected;
  }
  if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
  if (expected > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  if (result != nullptr) VariantInit(result);

  std::vector<Slot> slots(n);
  std::vector<Variant> own(n);  // conversions, and variables for out values that are dropped
  int retval = -1;
  for (UINT i = 0; i < n; ++i) {
    const ELEMDESC& p = desc.lprgelemdescParam[i];
    if (p.wParamFlags & PARAMFLAG_FRETVAL) {
      retval = static_cast<int>(i);
      slots[i].pointer = OwnVariable(own[i], p.vt & ~VT_BYREF);
      continue;
    }
    const UINT index = params->cArgs - 1 - i;
    const VARIANT& arg = params->rgvarg[index];
    if (p.vt & VT_BYREF) {
      slots[i].pointer = arg.vt == p.vt ? Target(arg) : OwnVariable(own[i], p.vt & ~VT_BYREF);
    } else if (arg.vt == p.vt) {
      slots[i] = ValueOf(arg, p.vt);
    } else {
      const HRESULT hr = VariantChangeType(&own[i], &arg, 0, p.vt);
      if (FAILED(hr)) {
        if (argErr != nullptr) *argErr = index;
        return hr;
      }
      slots[i] = ValueOf(own[i], p.vt);
    }
  }

  std::vector<ffi_type*> types(n + 1);
  std::vector<void*> values(n + 1);
  types[0] = &ffi_type_pointer;
  values[0] = &instance;
  for (UINT i = 0; i < n; ++i) {
    types[i + 1] = FfiType(desc.lprgelemdescParam[i].vt);
    values[i + 1] = &slots[i];
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, n + 1, &ffi_type_sint32, types.data()) != FFI_OK) {
    return E_UNEXPECTED;
  }
  using Function = void (*)();
  Function* table = *static_cast<Function**>(instance);
  ffi_arg returned = 0;
  ffi_call(&cif, table[desc.oVft / static_cast<SHORT>(sizeof(Function))], &returned, values.data());
  const auto hr = static_cast<HRESULT>(static_cast<int32_t>(returned));

  if (SUCCEEDED(hr) && retval >= 0 && result != nullptr) {
    *result = own[static_cast<size_t>(retval)];
    VariantInit(&own[static_cast<size_t>(retval)]);
  }
  return hr;
}

}  // namespace com
