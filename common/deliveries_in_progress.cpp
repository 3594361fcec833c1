#include "deliveries_in_progress.h"

#include <atomic>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

// Calls under way at the same time: one per event thread, more only when a
// handler dispatches key events from inside its own call.
constexpr int kMaxDeliveries = 64;

#ifdef _WIN32
std::uintptr_t currentThread() { return GetCurrentThreadId(); }

// Statically initialised: the library runs no code of its own at load.
SRWLOCK waitLock = SRWLOCK_INIT;
CONDITION_VARIABLE deliveryEnded = CONDITION_VARIABLE_INIT;
void lock() { AcquireSRWLockExclusive(&waitLock); }
void unlock() { ReleaseSRWLockExclusive(&waitLock); }
void waitForAnEnd() { SleepConditionVariableSRW(&deliveryEnded, &waitLock, INFINITE, 0); }
void signalAnEnd() { WakeAllConditionVariable(&deliveryEnded); }
#else
std::uintptr_t currentThread() { return static_cast<std::uintptr_t>(pthread_self()); }

pthread_mutex_t waitMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t deliveryEnded = PTHREAD_COND_INITIALIZER;
void lock() { pthread_mutex_lock(&waitMutex); }
void unlock() { pthread_mutex_unlock(&waitMutex); }
void waitForAnEnd() { pthread_cond_wait(&deliveryEnded, &waitMutex); }
void signalAnEnd() { pthread_cond_broadcast(&deliveryEnded); }
#endif

// A slot is claimed by setting its registration to kClaimed (0 marks a free
// one), then given its thread and then its registration, so a registration
// read from it always comes with its own thread; it is freed by clearing
// the registration.
constexpr RegistrationSerial kClaimed = ~RegistrationSerial{0};

struct Delivery {
  std::atomic<RegistrationSerial> registration;
  std::atomic<std::uintptr_t> thread;
};

// Zero at load, like the rest of the library's state.
Delivery deliveries[kMaxDeliveries];
std::atomic<int> waiters;

bool calledElsewhere(RegistrationSerial registration, std::uintptr_t self) {
  for (const Delivery& delivery : deliveries) {
    if (delivery.registration.load() == registration && delivery.thread.load() != self) {
      return true;
    }
  }
  return false;
}

}  // namespace

DeliveryToken beginDelivery(RegistrationSerial registration) {
  for (int i = 0; i < kMaxDeliveries; ++i) {
    RegistrationSerial free = 0;
    if (deliveries[i].registration.load(std::memory_order_relaxed) != 0 ||
        !deliveries[i].registration.compare_exchange_strong(free, kClaimed)) {
      continue;
    }
    deliveries[i].thread.store(currentThread());
    deliveries[i].registration.store(registration);
    return i;
  }
  return kNoDelivery;
}

void endDelivery(DeliveryToken delivery) {
  if (delivery == kNoDelivery) return;
  deliveries[delivery].registration.store(0);
  // A waiter counts itself before it looks at the slots, and looks under the
  // lock until it sleeps: taking the lock here to wake it cannot come in
  // between.
  if (waiters.load() > 0) {
    lock();
    signalAnEnd();
    unlock();
  }
}

void awaitDeliveries(RegistrationSerial registration) {
  if (registration == 0) return;
  const std::uintptr_t self = currentThread();
  lock();
  ++waiters;
  while (calledElsewhere(registration, self)) waitForAnEnd();
  --waiters;
  unlock();
}
