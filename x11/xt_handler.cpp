#include "xt_handler.h"

#include <cstdint>

#include "common/key_delivery.h"
#include "common/saved_vm.h"
#include "keycode_map.h"
#include "pending_xt_changes.h"
#include "xt_binding.h"

namespace {

constexpr EventMask kEvents = KeyPressMask | KeyReleaseMask | FocusChangeMask;
// kDestroyCallback, spelled out: Xt's own definition of it refers to a
// string table of libXt, which the library does not link.
char kDestroyCallback[] = "destroyCallback";

NativeWindowId idOf(Widget widget) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(widget));
}

// Inserted with non-maskable events included, so Xt calls it for those too;
// only key presses and releases and the focus loss are acted on.
// *continueToDispatch is left alone: the event always goes on to AWT's own
// handlers.
void keycodes_event_handler(Widget widget, XtPointer /*clientData*/, XEvent* event,
                            Boolean* /*continueToDispatch*/) {
  // On the dispatch thread, holding the toolkit's lock and no lock of the library.
  applyXtChanges();
  if (event->type != KeyPress && event->type != KeyRelease && event->type != FocusOut) return;
  // The Xt dispatch thread is the AWT's own, attached to the VM.
  JNIEnv* env = savedVmEnvIfAttached();
  if (env == nullptr) return;
  const WindowRegistration hooked = registrationOfWindow(idOf(widget));
  if (!hooked.keysFromWindow) return;
  if (event->type == FocusOut) {
    releaseHeldKeys(env, hooked.id);
    return;
  }
  // Xt's dispatch holds the AWT's lock: the event's display may be used.
  if (keycodeMapStale()) updateKeycodeMap(event->xkey.display);
  const KeyCode code = keyCodeForXKeycode(event->xkey.keycode);
  if (code <= 0) return;
  deliverKey(env, hooked.id, event->type == KeyPress, code);
}

void widgetDestroyed(Widget widget, XtPointer /*clientData*/, XtPointer /*callData*/) {
  dropXtChanges(widget);
  forgetDestroyedWindow(idOf(widget));
}

}  // namespace

bool insertXtHandler(Widget widget) {
  XtInsertEventHandlerFunction insert = findXtInsertEventHandler();
  XtAddCallbackFunction addCallback = findXtAddCallback();
  if (insert == nullptr || addCallback == nullptr) return false;
  insert(widget, kEvents, True, keycodes_event_handler, nullptr, XtListHead);
  addCallback(widget, kDestroyCallback, widgetDestroyed, nullptr);
  return true;
}

void raiseXtHandler(Widget widget) {
  // Xt moves a handler inserted again with the same closure to the given
  // place rather than adding it twice.
  if (XtInsertEventHandlerFunction insert = findXtInsertEventHandler()) {
    insert(widget, kEvents, True, keycodes_event_handler, nullptr, XtListHead);
  }
}

void removeXtHandler(Widget widget) {
  XtRemoveEventHandlerFunction remove = findXtRemoveEventHandler();
  XtRemoveCallbackFunction removeCallback = findXtRemoveCallback();
  if (remove != nullptr) remove(widget, kEvents, True, keycodes_event_handler, nullptr);
  if (removeCallback != nullptr) {
    removeCallback(widget, kDestroyCallback, widgetDestroyed, nullptr);
  }
}
