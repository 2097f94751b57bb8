// Finding and making objects of registered classes: a class named by its
// ProgID, its component file found in the store (CLSID\{CLSID}\InprocServer32),
// loaded into the process and asked for its class object, and let go again
// once it has said for a while that nothing of it is in use. A component's
// code and static data, once loaded, stay in the process until it ends: a
// thread that gave back the component's last lock may still be returning
// through that code. A file that turns out no component leaves the process
// again.
//
// There are no apartments: every thread calls the objects it holds directly.
// The component's threading model is not looked at.
#ifndef PLATFORM_COM_ACTIVATION_H_
#define PLATFORM_COM_ACTIVATION_H_

#include "platform/com/base.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// Where an object may run; this runtime runs components in the process only.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The exports of a component, by these names.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
// DllRegisterServer and DllUnregisterServer.
using DllRegisterServerFunction = HRESULT (*)();

// The class a ProgID names. CO_E_CLASSSTRING when the store has none, or no
// valid class identifier, for it.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// The class object of a registered class, interface iid. REGDB_E_CLASSNOTREG
// when the class or its component file is not registered (or clsctx lacks
// CLSCTX_INPROC_SERVER), CO_E_DLLNOTFOUND when the file cannot be loaded,
// CO_E_ERRORINDLL when it lacks DllGetClassObject (the runtime closes it
// again, so that it leaves the process unless something else holds it);
// otherwise what DllGetClassObject returns. The runtime holds the component until
// CoFreeUnusedLibraries or CoFreeUnusedLibrariesEx lets it go; the next
// activation looks the class up in the store again and opens the file it
// names, which, when loaded before, is still in the process with its static
// data as they were.
HRESULT CoGetClassObject(const CLSID& clsid, DWORD clsctx, const IID& iid, void** object);

// A new object of a registered class through its class object; outer, when
// not null, is the controlling object of an aggregate.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx, const IID& iid,
                         void** object);

// As CoFreeUnusedLibrariesEx's delay: the runtime's default, ten minutes.
constexpr DWORD INFINITE = 0xFFFFFFFF;

// Lets go of every component loaded by CoGetClassObject that has stayed
// unused for unloadDelayMs milliseconds (INFINITE: ten minutes): its
// DllCanUnloadNow returned S_OK at an earlier call of these two and returns
// S_OK again now, at least the delay later, with no CoGetClassObject for it
// in between. A component found unused for the first time is only noted; one
// found in use, or activated since, waits anew. Letting go closes the
// runtime's handle on the file and forgets the component, whose
// DllCanUnloadNow is asked no more; its code and static data stay in the
// process, so any delay, 0 included (the second call in a row lets go), is
// safe for a thread still returning through them. reserved is 0. A host
// calls it now and then, e.g. when idle.
void CoFreeUnusedLibrariesEx(DWORD unloadDelayMs, DWORD reserved);

// CoFreeUnusedLibrariesEx with the default delay of ten minutes.
void CoFreeUnusedLibraries();

namespace com {

// Loads the component file at path, runs its DllRegisterServer (or
// DllUnregisterServer) and lets it go again; the file leaves the process
// then unless the runtime holds it or held it once. CO_E_DLLNOTFOUND when
// the file cannot be loaded, CO_E_ERRORINDLL when it lacks the export.
HRESULT RegisterServer(const char* path);
HRESULT UnregisterServer(const char* path);

}  // namespace com

#endif  // PLATFORM_COM_ACTIVATION_H_
