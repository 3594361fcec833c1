/*
 * Implements the guard and condition on Windows SRW locks and condition variables, elsewhere on
 * POSIX mutexes and conditions; the guard locks on construction and unlocks on destruction.
 */
#include "mutex.h"

#ifdef _WIN32
MutexGuard::MutexGuard(Mutex& mutex) : mutex_(mutex) { AcquireSRWLockExclusive(&mutex_.lock); }
MutexGuard::~MutexGuard() { ReleaseSRWLockExclusive(&mutex_.lock); }
void MutexGuard::wait(Condition& condition) {
  // With no timeout it returns only when woken; flag 0 takes the lock back exclusively.
  SleepConditionVariableSRW(&condition.condition, &mutex_.lock, INFINITE, 0);
}
void signalAll(Condition& condition) { WakeAllConditionVariable(&condition.condition); }
ThreadId currentThreadId() { return GetCurrentThreadId(); }
#else
MutexGuard::MutexGuard(Mutex& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_.mutex); }
MutexGuard::~MutexGuard() { pthread_mutex_unlock(&mutex_.mutex); }
void MutexGuard::wait(Condition& condition) {
  pthread_cond_wait(&condition.condition, &mutex_.mutex);
}
void signalAll(Condition& condition) { pthread_cond_broadcast(&condition.condition); }
ThreadId currentThreadId() { return static_cast<ThreadId>(pthread_self()); }
#endif
