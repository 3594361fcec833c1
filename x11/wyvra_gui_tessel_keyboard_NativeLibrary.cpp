// The X11 entry points of wyvra.gui.tessel.keyboard.NativeLibrary and the Xt
// event handler.
//
// Each registration takes one of two paths, decided by what the component's
// window is:
//  - Xt path: the AWT is built on Xt, Xt is in the process and knows a
//    widget for the window. An Xt event handler at the head of the widget's
//    list reports its key events, which then go on to the AWT.
//  - AWT path, everywhere else, which means every runtime since Java 7
//    (XToolkit has no Xt): a toolkit-level AWT listener reports the key
//    events of the component and of the lightweight components inside it.
// Either way the code is the key's XFree86 keycode minus 8 (keycode_map.h).
//
// Threads: the entry points run on the Java caller's thread under the
// RegistrationLock; the event paths run on the Xt dispatch thread or the
// AWT event dispatch thread and use the table only through local references
// made under its own lock (handler_map.h), so unregistration may delete a
// global reference as soon as its entry is cleared. Unregistration returns
// only when no other thread is still calling the handler it removed, so that
// a handler is never called once its unregistration has returned; it waits
// with no lock held, since the handler waited for may call the entry points.
#include <cstdio>
#include <cstring>

#include "common/awt_key_hook.h"
#include "common/deliveries_in_progress.h"
#include "common/handler_notification_x11.h"
#include "common/java_contract.h"
#include "common/native_library_entry_points.h"
#include "common/registration_lock.h"
#include "event_delivery.h"
#include "handler_map.h"
#include "keycode_map.h"
#include "widget_lookup.h"
#include "x11_headers.h"
#include "xt_binding.h"

namespace {

constexpr char kNullWindowMessage[] = "   NULL window specified!!!\n";

// The AWTs that are not built on Xt: XToolkit (every Linux runtime since
// Java 7) and the Wayland toolkit of newer ones.
constexpr const char* kToolkitsWithoutXt[] = {"sun.awt.X11.XToolkit", "sun.awt.wl.WLToolkit"};

// Another library may have brought Xt into the process; that Xt never opened
// the AWT's display and would end the process if asked about it. So Xt is
// asked only when the AWT is not one known to do without it.
bool mayAskXt(JNIEnv* env) {
  char name[128];
  if (!awtToolkitClassName(env, name, sizeof name)) return false;
  for (const char* withoutXt : kToolkitsWithoutXt) {
    if (std::strcmp(name, withoutXt) == 0) return false;
  }
  return true;
}

ComponentWindow lookUp(JNIEnv* env, jobject component, void (*whileLocked)(Display*)) {
  return lookupComponentWindow(env, component, WindowLookup{mayAskXt(env), whileLocked});
}

// Inserted with non-maskable events included, so Xt calls it for those too;
// only key presses and releases are reported. *continueToDispatch is left
// alone: the event always goes on to AWT's own handlers.
void keycodes_event_handler(Widget widget, XtPointer /*clientData*/, XEvent* event,
                            Boolean* /*continueToDispatch*/) {
  JNIEnv* env = currentEventEnv();
  if (event->type != KeyPress && event->type != KeyRelease) return;
  if (env == nullptr) return;
  const KeyCode code = keyCodeForXKeycode(event->xkey.keycode);
  if (code <= 0) return;
  deliverToHandler(env, pinHandlerForWidget(env, widget), event->type == KeyPress, code);
}

void registerWithXt(JNIEnv* env, Widget widget, HandlerRef handlerRef) {
  XtInsertEventHandlerFunction insertEventHandler = findXtInsertEventHandler();
  Added added = Added::kNothing;
  if (insertEventHandler != nullptr) {
    HandlerMapLock lock;
    added = addHandlerForWidget(widget, handlerRef);
  }
  // Not stored (no Xt, or a full table): nothing will ever delete the
  // reference, so it goes now.
  if (added == Added::kNothing) env->DeleteGlobalRef(handlerRef);
  if (insertEventHandler == nullptr) return;
  // Inserted even when the table was full. Xt merges a second insertion of
  // the same procedure and client data with the first and moves it to the
  // head, so the widget never gets the handler twice.
  insertEventHandler(widget, KeyPressMask | KeyReleaseMask, True, keycodes_event_handler, nullptr,
                     XtListHead);
}

void registerWithAwt(JNIEnv* env, jobject component, Window window, HandlerRef handlerRef) {
  Added added;
  {
    HandlerMapLock lock;
    added = addHandlerForWindow(window, handlerRef);
  }
  if (added == Added::kFirstForKey && !installAwtKeyHook(env, component, window)) {
    // Without a hook nothing would ever report this registration.
    HandlerMapLock lock;
    removeHandlerForWindow(window);
    added = Added::kNothing;
  }
  if (added == Added::kNothing) env->DeleteGlobalRef(handlerRef);
}

RegistrationSerial unregisterFromXt(JNIEnv* env, Widget widget) {
  HandlerRef handlerRef = nullptr;
  RegistrationSerial registration = 0;
  {
    HandlerMapLock lock;
    handlerRef = getHandlerForWidget(env, widget);
    registration = removeHandlerForWidget(widget);
  }
  // The Xt event handler stays on the widget and ignores it from now on.
  if (handlerRef != nullptr) env->DeleteGlobalRef(handlerRef);
  return registration;
}

RegistrationSerial unregisterFromAwt(JNIEnv* env, Window window) {
  HandlerRef handlerRef = nullptr;
  RegistrationSerial registration = 0;
  bool last = false;
  {
    HandlerMapLock lock;
    handlerRef = getHandlerForWindow(window);
    registration = removeHandlerForWindow(window);
    last = !hasHandlerForWindow(window);
  }
  if (handlerRef != nullptr) env->DeleteGlobalRef(handlerRef);
  if (registration != 0 && last) removeAwtKeyHook(env, window);
  return registration;
}

// Undoes the component's first registration and returns it (0 if there was
// none), with the RegistrationLock released again.
RegistrationSerial unregisterComponent(JNIEnv* env, jobject component) {
  const RegistrationLock registrationLock;
  const ComponentWindow target = lookUp(env, component, nullptr);
  if (target.widget != nullptr) return unregisterFromXt(env, target.widget);
  if (target.window != 0) return unregisterFromAwt(env, target.window);
  return 0;
}

}  // namespace

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject handler) {
  if (component == nullptr || handler == nullptr) {
    std::fputs(kNullWindowMessage, stdout);
    std::fflush(stdout);
    return;
  }
  const RegistrationLock registrationLock;
  HandlerRef handlerRef = env->NewGlobalRef(handler);
  if (handlerRef == nullptr) return;
  // The keys are mapped by the names the AWT's server gives them; it is
  // asked afresh at every registration, so a changed keymap is picked up.
  const ComponentWindow target = lookUp(env, component, updateKeycodeMap);
  if (target.widget != nullptr) {
    registerWithXt(env, target.widget, handlerRef);
  } else if (target.window != 0) {
    registerWithAwt(env, component, target.window, handlerRef);
  } else {
    env->DeleteGlobalRef(handlerRef);
  }
}

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject /*handler*/) {
  if (component == nullptr) return;
  awaitDeliveries(unregisterComponent(env, component));
}
