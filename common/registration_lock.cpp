#include "registration_lock.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {
// Statically initialised: the library runs no code of its own at load.
SRWLOCK registrationLock = SRWLOCK_INIT;
}  // namespace

RegistrationLock::RegistrationLock() { AcquireSRWLockExclusive(&registrationLock); }
RegistrationLock::~RegistrationLock() { ReleaseSRWLockExclusive(&registrationLock); }

#else
#include <pthread.h>

namespace {
pthread_mutex_t registrationMutex = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

RegistrationLock::RegistrationLock() { pthread_mutex_lock(&registrationMutex); }
RegistrationLock::~RegistrationLock() { pthread_mutex_unlock(&registrationMutex); }
#endif
