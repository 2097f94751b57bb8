// The call of an interface function by late binding: the arguments of a
// dispatch call converted to the function's parameters, the function called
// through the object's virtual table, its result handed back.
#ifndef PLATFORM_COM_DISP_CALL_H_
#define PLATFORM_COM_DISP_CALL_H_

#include "platform/com/typelib.h"

namespace com {

// Calls function desc on instance, a pointer to the interface that desc
// belongs to; see ITypeInfo::Invoke.
//
// An in parameter takes its argument converted to its type (a reference is
// read through). An out parameter takes the variable a reference argument
// points at when its type matches, else a variable of the call's own whose
// value is dropped afterwards. The retval parameter's value becomes *result.
HRESULT CallFunction(void* instance, const FUNCDESC& desc, DISPPARAMS* params, VARIANT* result,
                     UINT* argErr);

}  // namespace com

#endif  // PLATFORM_COM_DISP_CALL_H_
