// Delivery of one key event to the Java handler object: a call of its
// "notifyKeyPressed" or "notifyKeyReleased" method with the key code.
#pragma once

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

// Calls the method (nothing for a null one) with the code and clears any
// exception the handler threw, so the event thread stays usable for the
// next event.
void callHandlerMethod(JNIEnv* env, jobject handler, jmethodID method, KeyCode code);

// Tells registrations apart: a slot may be taken again as soon as it is
// freed, so a slot does not identify a registration.
using RegistrationSerial = unsigned long;

