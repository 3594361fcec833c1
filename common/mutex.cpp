#include "mutex.h"

#ifdef _WIN32
MutexGuard::MutexGuard(Mutex& mutex) : mutex_(mutex) { AcquireSRWLockExclusive(&mutex_.lock); }
MutexGuard::~MutexGuard() { ReleaseSRWLockExclusive(&mutex_.lock); }
#else
MutexGuard::MutexGuard(Mutex& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_.mutex); }
MutexGuard::~MutexGuard() { pthread_mutex_unlock(&mutex_.mutex); }
#endif
