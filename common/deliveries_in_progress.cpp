/*
 * Keeps the calls under way in one doubly linked list of records on the callers' stacks, guarded
 * by listLock. beginDelivery pushes a record at the head, endDelivery unlinks it and wakes every
 * waiter, and awaitDeliveries sleeps on deliveryEnded until no record for the registration belongs
 * to another thread.
 */
#include "deliveries_in_progress.h"

namespace {

Mutex listLock;
Condition deliveryEnded;
// The calls under way, most recent first.
DeliveryRecord* first = nullptr;

// Records of the asking thread are skipped, so a handler unregistering itself does not wait for
// its own call.
bool calledElsewhere(RegistrationSerial registration, ThreadId self) {
  for (const DeliveryRecord* record = first; record != nullptr; record = record->next) {
    if (record->registration == registration && record->thread != self) return true;
  }
  return false;
}

}  // namespace

void beginDelivery(DeliveryRecord& record, RegistrationSerial registration) {
  record.registration = registration;
  record.thread = currentThreadId();
  MutexGuard guard(listLock);
  record.previous = nullptr;
  record.next = first;
  if (first != nullptr) first->previous = &record;
  first = &record;
}

void endDelivery(DeliveryRecord& record) {
  // Registration 0 marks a record never begun or already ended, so a second endDelivery does
  // nothing.
  if (record.registration == 0) return;
  MutexGuard guard(listLock);
  if (record.previous != nullptr) {
    record.previous->next = record.next;
  } else {
    first = record.next;
  }
  if (record.next != nullptr) record.next->previous = record.previous;
  record.registration = 0;
  signalAll(deliveryEnded);
}

void awaitDeliveries(RegistrationSerial registration) {
  if (registration == 0) return;
  const ThreadId self = currentThreadId();
  MutexGuard guard(listLock);
  while (calledElsewhere(registration, self)) guard.wait(deliveryEnded);
}
