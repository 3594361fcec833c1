// The handler calls under way, each for one registration on one thread.
// Unregistration waits for those of its registration on other threads, so
// that once it returns the handler is never called again. A call on the
// unregistering thread itself (a handler that unregisters from inside its
// call) is not waited for: it is the caller.
//
// beginDelivery is called while the table lock that pinned the handler is
// still held, so an unregistration that removes the entry after the pin
// sees the call; awaitDeliveries is called with no lock of the library held,
// since the handler may call the entry points. Beginning and ending a call
// take no lock unless an unregistration is waiting.
#pragma once

#include "handler_notification.h"

// A call recorded as under way.
using DeliveryToken = int;
inline constexpr DeliveryToken kNoDelivery = -1;

// Records a call about to be made on this thread; kNoDelivery when too many
// are under way at once (the call must then not be made).
DeliveryToken beginDelivery(RegistrationSerial registration);
// The call has returned; nothing for kNoDelivery.
void endDelivery(DeliveryToken delivery);
// Returns when no other thread is calling the registration's handler.
void awaitDeliveries(RegistrationSerial registration);
