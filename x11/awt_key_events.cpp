// Key events of the AWT path: XToolkit's key events carry the X keycode of
// the key event they were made from.
#include "awt_lock.h"
#include "common/awt_hook.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "keycode_map.h"

namespace {

struct KeysDown {
  KeySet codes;
  bool known;
};

void askKeysDown(void* context) {
  auto& down = *static_cast<KeysDown*>(context);
  down.known = codesOfKeysDown(&down.codes);
}

// Modifiers and locks: Shift, Ctrl, Alt, AltGr, the Windows keys, Caps Lock
// and Num Lock. Never released early: a modifier's state as the server has
// it now may already be ahead of the key events still on their way (Shift
// let go right after S was typed), and reporting it up before S would turn
// Shift+S into s.
constexpr KeyCode kModifiers[] = {42, 54, 29, 101, 56, 105, 107, 108, 58, 69};

// A release an application's KeyEventDispatcher consumed never reaches the
// toolkit's listeners. When the handler holds other keys than this one and
// the modifiers, the server is asked which are still down (a round trip,
// only then), and the others are reported released before this key. The
// server's state may be ahead of the events: two ordinary keys typed with
// overlap may then be reported released before the next one's press, as a
// rollover; both still come down and up.
void releaseKeysReleasedElsewhere(JNIEnv* env, RegistrationId registration, KeyCode code) {
  KeySet others = heldKeysOf(registration);
  others.remove(code);
  for (KeyCode modifier : kModifiers) others.remove(modifier);
  if (others.empty()) return;
  KeysDown down{};
  underAwtLock(env, askKeysDown, &down);
  if (!down.known) return;
  for (KeyCode modifier : kModifiers) down.codes.add(modifier);
  releaseKeysNoLongerDown(env, registration, down.codes, code);
}

}  // namespace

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
  releaseKeysReleasedElsewhere(env, registration, code);
  deliverKey(env, registration, id == kAwtKeyPressed, code);
}
