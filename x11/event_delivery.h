// The last step of both event paths: a key event to a registration's handler.
#pragma once

#include "common/deliveries_in_progress.h"
#include "handler_map.h"

// Calls the pinned handler (nothing if there is none), keeps the methods
// looked up at a registration's first event, gives the local reference back
// (the Xt dispatch may run inside one long native call) and ends the call
// that the pin recorded as under way.
inline void deliverToHandler(JNIEnv* env, PinnedHandler pinned, bool pressed, KeyCode code) {
  if (pinned.local == nullptr) return;
  if (deliverToPinned(env, pinned, pressed, code)) {
    rememberHandlerMethods(pinned.registration, pinned.methods);
  }
  env->DeleteLocalRef(pinned.local);
  endDelivery(pinned.delivery);
}
