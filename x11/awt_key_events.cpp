// Key events of the AWT path: XToolkit's key events carry the X keycode of
// the key event they were made from.
#include "common/awt_hook.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "keycode_map.h"

void onAwtKeyEvent(JNIEnv* env, RegistrationId registration, NativeWindowId /*window*/, jint id,
                   jobject keyEvent) {
  const jlong rawCode = keyEventRawCode(env, keyEvent);
  // Key events made in Java have no keycode: no key reached the window.
  if (rawCode <= 0 || rawCode > 255) return;
  const KeyCode code = keyCodeForXKeycode(static_cast<unsigned>(rawCode));
  if (code <= 0) return;
  if (id != kAwtKeyPressed && id != kAwtKeyReleased) return;
  deliverKey(env, registration, id == kAwtKeyPressed, code);
}
