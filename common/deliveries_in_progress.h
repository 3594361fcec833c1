// The handler calls under way, each for one registration on one thread.
// Unregistration waits for those of its registration on other threads, so
// that once it returns the handler is never called again. A call on the
// unregistering thread itself (a handler that unregisters from inside its
// call) is not waited for: it is the caller.
//
// Each call is recorded in a DeliveryRecord that lives on the calling
// thread's stack for the length of the call, linked into one list: there is
// no fixed number of calls under way and nothing is allocated for one.
// beginDelivery is called while the table lock that pinned the handler is
// still held, so an unregistration that removes the entry after the pin
// sees the call; awaitDeliveries is called with no lock of the library held,
// since the handler may call the entry points.
#pragma once

#include "handler_notification.h"
#include "mutex.h"

struct DeliveryRecord {
  RegistrationSerial registration = 0;  // 0: not under way
  ThreadId thread = 0;
  DeliveryRecord* previous = nullptr;
  DeliveryRecord* next = nullptr;

  DeliveryRecord() = default;
  DeliveryRecord(const DeliveryRecord&) = delete;
  DeliveryRecord& operator=(const DeliveryRecord&) = delete;
};

// Records a call about to be made on this thread. The record must stay
// where it is until endDelivery.
void beginDelivery(DeliveryRecord& record, RegistrationSerial registration);
// The call has returned; nothing for a record never begun.
void endDelivery(DeliveryRecord& record);
// Returns when no other thread is calling the registration's handler.
void awaitDeliveries(RegistrationSerial registration);
