// The Windows entry points: registration subclasses the component's window
// with keyWindowProc, unregistration puts the replaced procedure back.
//
// Both run on a Java thread while the window's own thread may be running
// keyWindowProc. The table lock is held across "install the procedure" and
// "record the entry" (and across "forget the entry" and "restore"), so the
// window thread, which takes the same lock for its lookups, never finds
// keyWindowProc installed without an entry holding the procedure to pass
// messages on to. No JNI call is made while the lock is held.
//
// Registration also hooks the component at the AWT level, since today's
// runtimes never send its window a key message. Where the window does get
// them (old runtimes, a registered frame), the subclass consumes them and the
// AWT makes no key event of them, so no key is reported twice. The hook goes
// with the window's last registration. The AWT is called with neither the
// table lock nor the drawing surface held.
//
// Unregistration returns only when no other thread is still calling the
// handler it removed (a call that pinned the handler just before), so that
// a handler is never called once its unregistration has returned. It waits
// with no lock held: the handler being waited for may call the entry points.
#include <cstdint>

#include "common/awt_key_hook.h"
#include "common/deliveries_in_progress.h"
#include "common/native_library_entry_points.h"
#include "common/registration_lock.h"
#include "common/window_lookup.h"
#include "keystroke_filter.h"
#include "state_block.h"
#include "window_table.h"

namespace {

// AWT's component windows are Unicode windows. Going through the ANSI
// functions would make Windows convert every message passed on to the
// component to the ANSI code page and back, turning characters outside it
// into '?'. The window's own kind decides.
WNDPROC replaceWindowProc(HWND window, WNDPROC replacement) {
  const auto value = reinterpret_cast<LONG_PTR>(replacement);
  const LONG_PTR previous = IsWindowUnicode(window)
                                ? SetWindowLongPtrW(window, GWLP_WNDPROC, value)
                                : SetWindowLongPtrA(window, GWLP_WNDPROC, value);
  return reinterpret_cast<WNDPROC>(previous);
}

enum class Recorded { kNothing, kFirstForWindow, kAnotherForWindow };

// Subclasses the window and adds its entry under the table lock. With
// kNothing, the caller still owns the reference.
Recorded subclassAndRecord(HWND window, HandlerRef handler) {
  WindowTableLock tableLock;
  // Every registration that finds its window starts the Japanese layout's
  // Hankaku/Zenkaku alternation afresh with a press.
  setKanjiToggle(stateBlock.windowMessages, false);
  setKanjiToggle(stateBlock.awtEvents, false);
  if (WNDPROC original = getPreviousProcForWindow(window)) {
    // Already registered: keyWindowProc is installed, and replacing it again
    // would hand back keyWindowProc itself as the previous procedure. The
    // new entry records the window's original procedure instead, so that
    // whichever entry goes last restores it.
    return addWindowEntry(window, handler, original) ? Recorded::kAnotherForWindow
                                                     : Recorded::kNothing;
  }
  // With the table full the window is left as it is: subclassing it with
  // nowhere to record its procedure would lose the procedure.
  if (!hasFreeWindowEntry()) {
    return Recorded::kNothing;
  }
  WNDPROC previous = replaceWindowProc(window, keyWindowProc);
  if (previous == nullptr) {
    // No window (destroyed since AWT reported it), or not one this process
    // may subclass: nothing was installed.
    return Recorded::kNothing;
  }
  // Cannot fail: an entry was free, and the lock is still held.
  addWindowEntry(window, handler, previous);
  return Recorded::kFirstForWindow;
}

struct Forgotten {
  bool lastForWindow;
  HandlerRef handler;  // the caller deletes it
  RegistrationSerial registration;
};

// Frees the window's first entry under the table lock and, when no entry
// for the window remains, restores its original procedure.
Forgotten forgetAndRestore(HWND window) {
  WindowTableLock tableLock;
  WNDPROC original = getPreviousProcForWindow(window);
  if (original == nullptr) {
    return {false, nullptr, 0};
  }
  HandlerRef handler = getHandlerForWindow(window);
  const RegistrationSerial registration = removeWindowEntry(window);
  const bool last = getPreviousProcForWindow(window) == nullptr;
  if (last) {
    replaceWindowProc(window, original);
  }
  return {last, handler, registration};
}

NativeWindowId idOf(HWND window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window));
}

// Undoes the component's first registration; returns it (0 if there was
// none) with the RegistrationLock released again.
RegistrationSerial unregisterComponent(JNIEnv* env, jobject component) {
  // JAWT is never handed a null component: it may take null for one.
  if (component == nullptr) {
    return 0;
  }
  const RegistrationLock registrationLock;
  HWND window = nullptr;
  Forgotten forgotten{};
  {
    const NativeWindowScope lookup = lookupNativeWindow(env, component);
    if (!lookup) {
      return 0;
    }
    window = lookup.window();
    forgotten = forgetAndRestore(window);
    // The event threads take a local reference to the handler under the
    // table lock before calling it, so deleting the global one after the
    // entry is gone cannot pull the object from under a delivery.
    if (forgotten.handler != nullptr) {
      env->DeleteGlobalRef(forgotten.handler);
    }
  }
  if (forgotten.lastForWindow) {
    removeAwtKeyHook(env, idOf(window));
  }
  return forgotten.registration;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject handler) {
  // JAWT is never handed a null component: it may take null for one.
  if (component == nullptr) {
    return;
  }
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) {
    return;
  }
  {
    WindowTableLock tableLock;
    saveVm(vm);
  }
  const RegistrationLock registrationLock;
  HWND window = nullptr;
  Recorded recorded = Recorded::kNothing;
  {
    const NativeWindowScope lookup = lookupNativeWindow(env, component);
    if (!lookup) {
      return;
    }
    window = lookup.window();
    // A null handler gives a null reference: the window is registered, its
    // key messages are consumed and nothing is delivered.
    HandlerRef reference = env->NewGlobalRef(handler);
    recorded = subclassAndRecord(window, reference);
    if (recorded == Recorded::kNothing && reference != nullptr) {
      env->DeleteGlobalRef(reference);
    }
  }
  // Without the hook (the AWT refused it) the subclass still reports what
  // reaches the window itself.
  if (recorded == Recorded::kFirstForWindow) {
    installAwtKeyHook(env, component, idOf(window));
  }
}

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject /*handler*/) {
  awaitDeliveries(unregisterComponent(env, component));
}

}  // extern "C"
