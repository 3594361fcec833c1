// The X11 entry points of wyvra.gui.tessel.keyboard.NativeLibrary. A
// registration belongs to the component (common/registration.h); the
// window-level part is the Xt handler of an Xt-based AWT (xt_handler.cpp).
// Either way the code is the key's XFree86 keycode minus 8 (keycode_map.h).
#include <cstdio>

#include "common/native_library_entry_points.h"
#include "common/registration.h"
#include "pending_xt_changes.h"

namespace {
constexpr char kNullWindowMessage[] = "   NULL window specified!!!\n";
}  // namespace

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject handler) {
  if (component == nullptr || handler == nullptr) {
    std::fputs(kNullWindowMessage, stdout);
    std::fflush(stdout);
    return;
  }
  registerComponent(env, component, handler);
  applyXtChangesUnderAwtLock(env);
}

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject /*handler*/) {
  if (component == nullptr) return;
  unregisterComponent(env, component);
  applyXtChangesUnderAwtLock(env);
}
