#include "window_notification.h"

#include "common/deliveries_in_progress.h"
#include "common/handler_notification.h"
#include "saved_vm_delivery.h"
#include "window_table.h"

namespace {

// The call is recorded in the same hold of the lock: an unregistration that
// removes the entry afterwards waits for it.
PinnedHandler pinAndRecord(JNIEnv* env, const WindowEntry* entry) {
  PinnedHandler pinned = pinEntryHandler(env, entry);
  if (pinned.local == nullptr) return pinned;
  pinned.delivery = beginDelivery(pinned.registration);
  if (pinned.delivery == kNoDelivery) {
    env->DeleteLocalRef(pinned.local);
    return {};
  }
  return pinned;
}

enum class Lookup { kNothingToCall, kPinned, kThreadNotAttached };

// One hold of the table lock per event: the window's handler is found and,
// the thread being attached, pinned. GetEnv runs no Java code, so it may be
// called with the lock held; it is not called for a window without a
// handler (or registered with a null one), which touches no VM.
Lookup pinUnderLock(HWND window, JNIEnv** env, PinnedHandler* pinned) {
  WindowTableLock lock;
  const WindowEntry* entry = findWindowEntry(window);
  if (entry == nullptr || entry->handler == nullptr) return Lookup::kNothingToCall;
  *env = savedVmEnvIfAttached();
  if (*env == nullptr) return Lookup::kThreadNotAttached;
  *pinned = pinAndRecord(*env, entry);
  return pinned->local != nullptr ? Lookup::kPinned : Lookup::kNothingToCall;
}

}  // namespace

void notifyWindowHandler(HWND window, KeyCode code, KeyAction action) {
  JNIEnv* env = nullptr;
  PinnedHandler pinned{};
  const Lookup lookup = pinUnderLock(window, &env, &pinned);
  if (lookup == Lookup::kNothingToCall) return;
  if (lookup == Lookup::kThreadNotAttached) {
    // The thread's first key event: attaching may run Java code, so it is
    // done without the lock, and the handler is looked up again after it.
    env = attachToSavedVm();
    if (env == nullptr) return;
    WindowTableLock lock;
    pinned = pinAndRecord(env, findWindowEntry(window));
  }
  if (pinned.local == nullptr) return;
  if (deliverToPinned(env, pinned, action == KeyAction::kPress, code)) {
    WindowTableLock lock;
    rememberHandlerMethods(window, pinned.registration, pinned.methods);
  }
  env->DeleteLocalRef(pinned.local);
  endDelivery(pinned.delivery);
}
