#include "key_delivery.h"

#include "deliveries_in_progress.h"

namespace {

struct Call {
  jobject handler = nullptr;  // null: nothing to call
  HandlerMethods methods{};
  DeliveryRecord delivery;
};

// With the table lock held: the handler to call, its call recorded as under
// way so that unregistration waits for it.
void beginCall(const Registration& registration, Call& call) {
  if (registration.handler == nullptr) return;
  call.handler = registration.handler;
  call.methods = registration.methods;
  beginDelivery(call.delivery, registration.serial);
}

// Looks the handler's methods up at the registration's first event and
// keeps them in its slot.
void knowMethods(JNIEnv* env, RegistrationId id, Call& call) {
  if (call.methods.known) return;
  jobject handler = env->NewLocalRef(call.handler);
  if (handler == nullptr) return;
  call.methods = lookUpHandlerMethods(env, handler);
  env->DeleteLocalRef(handler);
  TableGuard guard;
  if (Registration* registration = registrationFor(id)) registration->methods = call.methods;
}

// Whether the call can be made: a handler to call and an environment, taken
// from the source only now. A call that cannot be made is ended.
bool haveEnv(JNIEnv*& env, EnvSource envSource, Call& call) {
  if (call.handler == nullptr) return false;
  if (env == nullptr) env = envSource();
  if (env != nullptr) return true;
  endDelivery(call.delivery);
  return false;
}

}  // namespace

void deliverKey(JNIEnv* env, RegistrationId id, bool pressed, KeyCode code, EnvSource envSource) {
  if (env == nullptr && envSource == nullptr) return;
  Call call;
  bool pressFirst = false;
  {
    TableGuard guard;
    Registration* registration = registrationFor(id);
    if (registration == nullptr) return;
    if (pressed) {
      registration->held.add(code);
      registration->releasedEarly.remove(code);
    } else if (registration->releasedEarly.contains(code)) {
      registration->releasedEarly.remove(code);
      return;
    } else {
      // A release whose press the handler never saw (an input method took
      // the press, or the key was down before the registration) comes with
      // its press: a handler never has a key come up that never went down.
      pressFirst = KeySet::covers(code) && !registration->held.contains(code);
      registration->held.remove(code);
    }
    beginCall(*registration, call);
  }
  if (!haveEnv(env, envSource, call)) return;
  knowMethods(env, id, call);
  if (pressFirst) callHandlerMethod(env, call.handler, call.methods.pressed, code);
  callHandlerMethod(env, call.handler, pressed ? call.methods.pressed : call.methods.released,
                    code);
  endDelivery(call.delivery);
}

namespace {

// Reports released, once each, the held keys not in kept (all of them for a
// null kept); at a focus loss the key stream ends too.
void releaseHeldKeysBut(JNIEnv* env, RegistrationId id, EnvSource envSource, const KeySet* kept,
                        bool focusLost) {
  KeySet released;
  Call call;
  {
    TableGuard guard;
    Registration* registration = registrationFor(id);
    if (registration == nullptr) return;
    if (focusLost) keyStreamLostFocus(registration->stream, registration->releasedEarly);
    if (registration->held.empty() || (env == nullptr && envSource == nullptr)) return;
    for (int code = 0; code < KeySet::kCodes; ++code) {
      const auto key = static_cast<KeyCode>(code);
      if (!registration->held.contains(key) || (kept != nullptr && kept->contains(key))) continue;
      released.add(key);
      registration->held.remove(key);
      registration->releasedEarly.add(key);
    }
    if (released.empty()) return;
    beginCall(*registration, call);
  }
  if (!haveEnv(env, envSource, call)) return;
  knowMethods(env, id, call);
  for (int code = 0; code < KeySet::kCodes; ++code) {
    if (released.contains(static_cast<KeyCode>(code))) {
      callHandlerMethod(env, call.handler, call.methods.released, static_cast<KeyCode>(code));
    }
  }
  endDelivery(call.delivery);
}

}  // namespace

void releaseHeldKeys(JNIEnv* env, RegistrationId id, EnvSource envSource) {
  releaseHeldKeysBut(env, id, envSource, nullptr, true);
}

KeySet heldKeysOf(RegistrationId id) {
  TableGuard guard;
  const Registration* registration = registrationFor(id);
  return registration != nullptr ? registration->held : KeySet{};
}

void releaseKeysNoLongerDown(JNIEnv* env, RegistrationId id, const KeySet& stillDown,
                             KeyCode code) {
  KeySet kept = stillDown;
  kept.add(code);
  releaseHeldKeysBut(env, id, nullptr, &kept, false);
}

WindowRegistration registrationOfWindow(NativeWindowId window) {
  TableGuard guard;
  const int slot = slotReportingWindow(window);
  if (slot < 0) return {{-1, 0}, false, nullptr};
  const Registration& registration = registrationAt(slot);
  return {{slot, registration.serial},
          registration.keys == KeySource::kWindow,
          registration.windowData};
}

void* forgetDestroyedWindow(NativeWindowId window) {
  TableGuard guard;
  void* data = nullptr;
  for (int slot = firstSlotOfWindow(window, false); slot >= 0;
       slot = firstSlotOfWindow(window, false)) {
    Registration& registration = registrationAt(slot);
    if (registration.windowHooked) data = registration.windowData;
    registration.window = 0;
    registration.windowHooked = false;
    registration.windowData = nullptr;
    keyStreamLostWindow(registration.stream, registration.releasedEarly);
    if (registration.keys == KeySource::kWindow) registration.keys = KeySource::kNone;
  }
  reindexWindow(window);
  return data;
}
