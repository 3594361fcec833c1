// Key events of the AWT path: XToolkit's key events carry the X keycode of
// the key event they were made from.
#include "awt_lock.h"
#include "common/awt_hook.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "keycode_map.h"

void onAwtKeyEvent(JNIEnv* env, RegistrationId registration, NativeWindowId /*window*/, jint id,
                   jobject keyEvent) {
  if (id != kAwtKeyPressed && id != kAwtKeyReleased) return;
  const jlong rawCode = keyEventRawCode(env, keyEvent);
  // Key events made in Java have no keycode: no key reached the window.
  if (rawCode <= 0 || rawCode > 255) return;
  // The AWT's thread read the server's announcement of a keymap change
  // before the key events that follow it; the event thread holds no lock of
  // the AWT, so the map is read again under the AWT's lock.
  if (keycodeMapStale()) underAwtLock(env, rereadKeycodeMap);
  const KeyCode code = keyCodeForXKeycode(static_cast<unsigned>(rawCode));
  if (code <= 0) return;
  deliverKey(env, registration, id == kAwtKeyPressed, code);
}
