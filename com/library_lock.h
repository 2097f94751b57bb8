// The lock held around every call into the client library: one for the
// process, whatever number of the component's files serve objects in it.
//
// It lives in a shared object of its own, which every file of the component
// links by the same name: the loader loads that name once in a process, as it
// does the client library, so a file of the component loaded beside another
// (an update registered at another path while objects of the first live)
// takes the same lock as the first before calling the same library.
#ifndef COM_LIBRARY_LOCK_H_
#define COM_LIBRARY_LOCK_H_

#define VARNEL_LOCK_EXPORT __attribute__((visibility("default")))

namespace varnel {

// Held around every call into the client library. The library keeps one
// logon, one paging state and one error text for the process and takes no
// locks, while objects of the class are used from any thread: so no two
// calls, through one object or several, are ever inside it at once. Only the
// library's own call is made under it: texts are converted before it and
// results after it, since a result buffer belongs to its caller alone and
// FreeBuffer touches nothing shared, so that a call waits for no other
// thread's conversions. The error text is shared and is copied under it.
class VARNEL_LOCK_EXPORT LibraryLock {
 public:
  LibraryLock();
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
};

// Readies the library lock for callers' threads, once; false when it cannot
// be, and then no call may be made. Before the first object is made.
VARNEL_LOCK_EXPORT bool LibraryLockReady();

// Runs call holding the library lock and returns what it returns.
template <class Call>
auto Locked(Call&& call) {
  const LibraryLock lock;
  return call();
}

}  // namespace varnel

#endif  // COM_LIBRARY_LOCK_H_
