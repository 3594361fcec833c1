/*
 * Adds and removes handler entries in the X11 table for AWT windows and Xt widgets, both through
 * one shared pattern. Registration makes a global reference, reads the keycode map and adds the
 * entry under the table lock, all while holding the RegistrationLock. Unregistration takes the
 * entry and its reference out under the table lock and deletes the reference outside it. It then
 * waits for deliveries of the removed registration once both locks are released.
 */
#include "x11_registration.h"

#include "common/deliveries_in_progress.h"
#include "common/registration_lock.h"
#include "x11/handler_map.h"
#include "x11/keycode_map.h"

namespace {

template <typename Key>
void registerUnder(JNIEnv* env, Display* display, Key key, jobject handler,
                   Added (*add)(Key, HandlerRef)) {
  const RegistrationLock registrationLock;
  HandlerRef reference = env->NewGlobalRef(handler);
  if (reference == nullptr) return;
  updateKeycodeMap(display);
  Added added;
  {
    HandlerMapLock lock;
    added = add(key, reference);
  }
  // When add reports nothing added, the table holds no reference, so the new global one is deleted
  // here.
  if (added == Added::kNothing) env->DeleteGlobalRef(reference);
}

}  // namespace

void registerAwtWindow(JNIEnv* env, Display* display, Window window, jobject handler) {
  registerUnder(env, display, window, handler, addHandlerForWindow);
}

void unregisterAwtWindow(JNIEnv* env, Window window) {
  RegistrationSerial registration = 0;
  {
    const RegistrationLock registrationLock;
    HandlerRef reference = nullptr;
    {
      HandlerMapLock lock;
      // The reference is read before the removal, which takes the entry out of the table.
      reference = getHandlerForWindow(window);
      registration = removeHandlerForWindow(window);
    }
    if (reference != nullptr) env->DeleteGlobalRef(reference);
  }
  // Waits on the removed entry's serial only after both locks are released.
  awaitDeliveries(registration);
}

void registerXtWidget(JNIEnv* env, Display* display, Widget widget, jobject handler) {
  registerUnder(env, display, widget, handler, addHandlerForWidget);
}

void unregisterXtWidget(JNIEnv* env, Widget widget) {
  RegistrationSerial registration = 0;
  {
    const RegistrationLock registrationLock;
    HandlerRef reference = nullptr;
    {
      HandlerMapLock lock;
      reference = getHandlerForWidget(env, widget);
      registration = removeHandlerForWidget(widget);
    }
    if (reference != nullptr) env->DeleteGlobalRef(reference);
  }
  awaitDeliveries(registration);
}
