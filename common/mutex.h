// The one lock type of the library, and a condition to wait on under it:
// statically initialised (the library runs no code of its own at load), not
// recursive, never held while Java runs.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
struct Mutex {
  SRWLOCK lock = SRWLOCK_INIT;
};
struct Condition {
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};
#else
#include <pthread.h>
struct Mutex {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};
struct Condition {
  pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
};
#endif

class MutexGuard {
 public:
  explicit MutexGuard(Mutex& mutex);
  ~MutexGuard();
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

  // Releases the mutex until the condition is signalled (or spuriously):
  // callers wait in a loop on what they wait for.
  void wait(Condition& condition);

 private:
  Mutex& mutex_;
};

// Wakes every thread waiting on the condition.
void signalAll(Condition& condition);

// The calling thread, as the library tells threads apart.
using ThreadId = unsigned long long;
ThreadId currentThreadId();
