// Delivery of one key event to the Java handler object: a call of its
// "notifyKeyPressed" or "notifyKeyReleased" method with the key code.
#pragma once

#include <cstdint>

#include "java_contract.h"

// The handler's two methods on its run-time class; null for a method the
// class lacks. A registration holds a global reference to its handler, so
// the class can neither change nor unload while the registration lasts:
// the ids, looked up at a registration's first event, stay valid for it.
struct HandlerMethods {
  jmethodID pressed;
  jmethodID released;
  bool known;  // false until looked up
};

// Looks both methods up, clearing the NoSuchMethodError a missing one
// leaves pending. Nothing (and unknown) for a null env or handler.
HandlerMethods lookUpHandlerMethods(JNIEnv* env, jobject handler);

// Calls the method (nothing for a null one) with the code. The handler may
// be a weak reference: a handler already collected is not called. An
// exception the handler throws goes where an AWT listener's would, to the
// calling thread's uncaught-exception handler, and is cleared, so the event
// thread stays usable for the next event.
void callHandlerMethod(JNIEnv* env, jobject handler, jmethodID method, KeyCode code);

// Hands the pending exception to the thread's uncaught-exception handler
// (which prints it unless the application set one) and clears it; printed
// when that handler cannot be had. Nothing when none is pending.
void reportPendingException(JNIEnv* env);

// Tells registrations apart: a slot may be taken again as soon as it is
// freed, so a slot does not identify a registration. 64 bits on every
// platform: it never wraps round to 0, which means "none".
using RegistrationSerial = std::uint64_t;
