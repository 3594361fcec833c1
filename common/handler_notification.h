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

// Looks the method up by name on the handler's class and calls it; the
// class's local reference is deleted and any exception cleared. Does nothing
// for a null env or handler.
void callHandlerMethod(JNIEnv* env, HandlerRef handler, const char* method, KeyCode code);

// Tells registrations apart: a global reference may be handed out again
// as soon as it is deleted, so it does not identify a registration.
using RegistrationSerial = unsigned long;

// A handler found in a table, pinned by a local reference for one event.
struct PinnedHandler {
  jobject local;  // null when there is none; the caller deletes it
  RegistrationSerial registration;
  HandlerMethods methods;
  int delivery = -1;  // the call recorded as under way (deliveries_in_progress.h)
};

// Delivers a press or release to a pinned handler, looking its methods up
// first if the table did not know them yet (then true is returned, and the
// caller stores pinned.methods back into its table).
bool deliverToPinned(JNIEnv* env, PinnedHandler& pinned, bool pressed, KeyCode code);
