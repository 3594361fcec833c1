// The X11 side of attaching a registration. Where the AWT is built on Xt
// and Xt knows the component's window, the window is its widget, which an
// Xt event handler hooks (xt_handler.cpp) and whose key events are reported
// from there. Everywhere else (XToolkit: every runtime since Java 7) it is
// the X window, which is not hooked: the AWT's key events report its keys.
// Either way the server's keymap is read while the AWT's display is safe to
// use (and read again by the event paths once the server announces a change:
// keycode_map.h), and the window is attached while the AWT cannot destroy or
// replace it.
#include <cstdint>

#include "awt_toolkit.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "keycode_map.h"
#include "pending_xt_changes.h"
#include "widget_lookup.h"
#include "xt_handler.h"

namespace {

struct LockedWork {
  WhileWindowLocked work;
  void* context;
};

// With the surface locked: the keymap, the core's work, then the Xt handler
// changes the work asked for, once the core has let its table go. A widget
// that stays hooked gets the handler back at the head of its list, as a
// first registration puts it there: a registration made after the
// application inserted a handler of its own gets the keys before it.
void whileSurfaceLocked(const ComponentWindow& found, void* context) {
  const auto& locked = *static_cast<const LockedWork*>(context);
  updateKeycodeMap(found.display);
  if (found.widget == nullptr) {
    locked.work({static_cast<NativeWindowId>(found.window), false, false}, locked.context);
    applyXtChanges();
    return;
  }
  const auto widget = static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(found.widget));
  locked.work({widget, true, true}, locked.context);
  applyXtChanges();
  if (registrationOfWindow(widget).id.serial != 0) raiseXtHandler(found.widget);
}

}  // namespace

bool withNativeWindow(JNIEnv* env, jobject heavyweight, WhileWindowLocked work, void* context) {
  LockedWork locked{work, context};
  const ComponentWindow found = lookupComponentWindow(
      env, heavyweight, WindowLookup{awtMayUseXt(env), whileSurfaceLocked, &locked});
  return found.window != 0;
}

bool hookWindow(NativeWindowId window, void** data) {
  *data = nullptr;
  return requestXtHandler(reinterpret_cast<Widget>(static_cast<std::intptr_t>(window)));
}

void unhookWindow(NativeWindowId window, void* /*data*/) {
  requestXtHandlerRemoval(reinterpret_cast<Widget>(static_cast<std::intptr_t>(window)));
}

void onRegistered() {}
