// Key events of the AWT path. Today's Windows runtimes keep the keyboard
// focus on the frame's window and hand each key message to the focused
// component by a direct call, so a component's own window never receives
// one. The AWT's key event carries the MSG it was made from (the AWT copies
// message, wParam and lParam; it never sets hwnd). It goes through the same
// keystroke filter as a message the subclassed window receives, with the
// keyboard layout of the thread that owns the registration's window: the
// layout a user switches is that thread's, not the event thread's. Each
// registration's events make a stream of their own, so a frame and a panel
// inside it, both registered, each get the whole of every key: the hook
// hands the same event to each.
#include <cstdint>

#include "common/awt_hook.h"
#include "common/platform.h"
#include "keystroke_filter.h"
#include "native_message.h"

namespace {

// sizeof(MSG) on x64; x86's is smaller.
constexpr jsize kLargestMessage = 48;

bool keyMessageOf(JNIEnv* env, jobject keyEvent, KeyMessage* message) {
  jbyteArray data = awtEventNativeData(env, keyEvent);
  // Key events made in Java carry no native message: no key reached a window.
  if (data == nullptr) return false;
  std::uint8_t bytes[kLargestMessage] = {};
  jsize size = env->GetArrayLength(data);
  if (size > kLargestMessage) size = kLargestMessage;
  env->GetByteArrayRegion(data, 0, size, reinterpret_cast<jbyte*>(bytes));
  env->DeleteLocalRef(data);
  return decodeNativeMessage(bytes, static_cast<std::size_t>(size), processMessageLayout(),
                             message);
}

}  // namespace

void onAwtKeyEvent(JNIEnv* env, RegistrationId registration, NativeWindowId window, jint /*id*/,
                   jobject keyEvent) {
  KeyMessage message{};
  if (!keyMessageOf(env, keyEvent, &message)) return;
  const KeyTarget target{registration, reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)),
                         env};
  // Anything but the four key messages (an IME's, say) is not a keystroke.
  reportKeyMessage(target, message.message, message.wParam, message.lParam);
}
