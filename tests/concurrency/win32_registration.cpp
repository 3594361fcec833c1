#include "win32_registration.h"

#include <mutex>

#include "common/deliveries_in_progress.h"
#include "common/registration_lock.h"
#include "win32/keystroke_filter.h"
#include "win32/state_block.h"
#include "win32/window_table.h"

namespace {

// Stands for the window manager's serialisation of procedure changes with dispatch;
// currentProcedure reads under the same mutex.
std::mutex windowManager;

WNDPROC replaceWindowProc(HWND window, WNDPROC replacement) {
  const std::lock_guard<std::mutex> lock(windowManager);
  const auto value = reinterpret_cast<LONG_PTR>(replacement);
  return reinterpret_cast<WNDPROC>(IsWindowUnicode(window)
                                       ? SetWindowLongPtrW(window, GWLP_WNDPROC, value)
                                       : SetWindowLongPtrA(window, GWLP_WNDPROC, value));
}

// True when the reference went into an entry.
bool subclassAndRecord(HWND window, HandlerRef handler, RegistrationWrites writes) {
  WindowTableLock tableLock;
  if (writes == RegistrationWrites::kAll) {
    setKanjiToggle(stateBlock.windowMessages, false);
    setKanjiToggle(stateBlock.awtEvents, false);
  }
  // An already subclassed window keeps its saved original procedure, and the new registration only
  // adds an entry.
  if (WNDPROC original = getPreviousProcForWindow(window)) {
    return addWindowEntry(window, handler, original);
  }
  // Checked before subclassing, so a full table leaves the window's procedure unchanged.
  if (!hasFreeWindowEntry()) return false;
  WNDPROC previous = replaceWindowProc(window, keyWindowProc);
  return previous != nullptr && addWindowEntry(window, handler, previous);
}

struct Forgotten {
  HandlerRef handler;  // the caller deletes it
  RegistrationSerial registration;
};

Forgotten forgetAndRestore(HWND window) {
  WindowTableLock tableLock;
  WNDPROC original = getPreviousProcForWindow(window);
  // An unknown window gives a null handler and registration 0.
  if (original == nullptr) return {nullptr, 0};
  HandlerRef handler = getHandlerForWindow(window);
  const RegistrationSerial registration = removeWindowEntry(window);
  // Stacked registrations keep the subclass until the last entry goes.
  if (getPreviousProcForWindow(window) == nullptr) replaceWindowProc(window, original);
  return {handler, registration};
}

}  // namespace

void registerWindow(JNIEnv* env, HostWindow& window, jobject handler, RegistrationWrites writes) {
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return;
  if (writes == RegistrationWrites::kAll) {
    WindowTableLock tableLock;
    saveVm(vm);
  }
  const RegistrationLock registrationLock;
  HandlerRef reference = env->NewGlobalRef(handler);
  if (!subclassAndRecord(&window, reference, writes) && reference != nullptr) {
    env->DeleteGlobalRef(reference);
  }
}

void unregisterWindow(JNIEnv* env, HostWindow& window) {
  Forgotten forgotten{};
  {
    const RegistrationLock registrationLock;
    forgotten = forgetAndRestore(&window);
    if (forgotten.handler != nullptr) env->DeleteGlobalRef(forgotten.handler);
  }
  // Called after the registration lock is released, for the registration just forgotten.
  awaitDeliveries(forgotten.registration);
}

WNDPROC currentProcedure(HostWindow& window) {
  const std::lock_guard<std::mutex> lock(windowManager);
  return window.proc;
}
