// The one lock type of the library: statically initialised (the library runs
// no code of its own at load), not recursive, never held while Java runs.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
struct Mutex {
  SRWLOCK lock = SRWLOCK_INIT;
};
#else
#include <pthread.h>
struct Mutex {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};
#endif

class MutexGuard {
 public:
  explicit MutexGuard(Mutex& mutex);
  ~MutexGuard();
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

 private:
  Mutex& mutex_;
};
