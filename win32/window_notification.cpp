#include "window_notification.h"

#include "common/handler_notification.h"
#include "saved_vm_delivery.h"
#include "window_table.h"

namespace {

bool hasHandler(HWND window) {
  WindowTableLock lock;
  return getHandlerForWindow(window) != nullptr;
}

PinnedHandler pinHandler(JNIEnv* env, HWND window) {
  WindowTableLock lock;
  return pinHandlerForWindow(env, window);
}

}  // namespace

void notifyWindowHandler(HWND window, KeyCode code, KeyAction action) {
  // A window without a handler (or registered with a null one) touches no VM.
  if (!hasHandler(window)) return;
  JNIEnv* env = attachToSavedVm();
  if (env == nullptr) return;
  PinnedHandler pinned = pinHandler(env, window);
  if (pinned.local == nullptr) return;
  if (deliverToPinned(env, pinned, action == KeyAction::kPress, code)) {
    WindowTableLock lock;
    rememberHandlerMethods(window, pinned.registration, pinned.methods);
  }
  env->DeleteLocalRef(pinned.local);
}
