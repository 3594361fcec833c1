/*
 * Performs the Windows registration steps on a HostWindow for tests. A registration either adds an
 * entry to a window already subclassed or subclasses it with keyWindowProc, and only that first
 * subclassing installs the AWT key hook. Unregistration restores the recorded procedure once no
 * entry is left for the window and removes the hook. It then waits for deliveries of the removed
 * registration after every lock is released. replaceWindowProc and sendMessage share the
 * windowManager mutex.
 */
#include "host_registration.h"

#include <cstdint>
#include <mutex>

#include "common/awt_key_hook.h"
#include "common/deliveries_in_progress.h"
#include "common/registration_lock.h"
#include "win32/keystroke_filter.h"
#include "win32/state_block.h"
#include "win32/window_table.h"

namespace {

std::mutex windowManager;

// Returns the previous procedure, which the window table records so that unregistration can put it
// back.
WNDPROC replaceWindowProc(HWND window, WNDPROC replacement) {
  const std::lock_guard<std::mutex> lock(windowManager);
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacement)));
}

NativeWindowId idOf(HWND window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window));
}

}  // namespace

void registerHostWindow(JNIEnv* env, HostWindow& window, jobject component, jobject handler) {
  const RegistrationLock registrationLock;
  HandlerRef reference = env->NewGlobalRef(handler);
  bool first = false;
  bool recorded = false;
  {
    WindowTableLock tableLock;
    stateBlock.windowMessages.kanjiToggle = 0;
    stateBlock.awtEvents.kanjiToggle = 0;
    if (WNDPROC original = getPreviousProcForWindow(&window)) {
      recorded = addWindowEntry(&window, reference, original);
    } else if (hasFreeWindowEntry()) {
      WNDPROC previous = replaceWindowProc(&window, keyWindowProc);
      recorded = first = previous != nullptr && addWindowEntry(&window, reference, previous);
    }
  }
  // The global reference is kept only when a window entry took it; otherwise it is dropped here,
  // outside the table lock.
  if (!recorded && reference != nullptr) env->DeleteGlobalRef(reference);
  if (first) installAwtKeyHook(env, component, idOf(&window));
}

void unregisterHostWindow(JNIEnv* env, HostWindow& window) {
  RegistrationSerial registration = 0;
  {
    const RegistrationLock registrationLock;
    HandlerRef handler = nullptr;
    bool last = false;
    {
      WindowTableLock tableLock;
      WNDPROC original = getPreviousProcForWindow(&window);
      if (original == nullptr) return;
      handler = getHandlerForWindow(&window);
      registration = removeWindowEntry(&window);
      last = getPreviousProcForWindow(&window) == nullptr;
      if (last) replaceWindowProc(&window, original);
    }
    if (handler != nullptr) env->DeleteGlobalRef(handler);
    if (last) removeAwtKeyHook(env, idOf(&window));
  }
  awaitDeliveries(registration);
}

LRESULT sendMessage(HostWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    const std::lock_guard<std::mutex> lock(windowManager);
    proc = window.proc;
  }
  return proc(&window, message, wParam, lParam);
}
