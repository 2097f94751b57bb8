// The call of an interface function by late binding: the arguments of a
// dispatch call converted to the function's parameters, the function called
// through the object's virtual table, its result handed back.
#ifndef PLATFORM_COM_DISP_CALL_H_
#define PLATFORM_COM_DISP_CALL_H_

#include <ffi.h>

#include <vector>

#include "platform/com/typelib.h"

namespace com {

// How one function is called, worked out once from its description, so that
// a call does no more than convert its arguments and make the call.
class CallDescription {
 public:
  // Throws std::bad_alloc.
  explicit CallDescription(const FUNCDESC& desc);

  CallDescription(const CallDescription&) = delete;
  CallDescription& operator=(const CallDescription&) = delete;

  // Calls the function on instance, a pointer to the interface it belongs
  // to; see ITypeInfo::Invoke. Throws std::bad_alloc.
  //
  // An in parameter takes its argument converted to its type (a reference is
  // read through). An out parameter takes the variable a reference argument
  // points at when its type matches, else a variable of the call's own whose
  // value is dropped afterwards. The retval parameter's value becomes *result.
  HRESULT Call(void* instance, DISPPARAMS* params, VARIANT* result, UINT* argErr) const;

 private:
  std::vector<ELEMDESC> params_;
  SHORT oVft_;
  UINT expected_ = 0;  // arguments a caller passes: all but the retval parameter
  int retval_ = -1;
  std::vector<ffi_type*> types_;  // the instance pointer first, then the parameters
  ffi_cif cif_{};
  bool prepared_ = false;
};

}  // namespace com

#endif  // PLATFORM_COM_DISP_CALL_H_
