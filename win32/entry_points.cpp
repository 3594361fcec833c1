// The Windows entry points. A registration belongs to the component
// (common/registration.h); the window-level part is the subclass
// (subclass.cpp). A null handler is registered all the same: the
// registration then reports to nobody.
#include "common/native_library_entry_points.h"
#include "common/registration.h"

extern "C" {

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject handler) {
  registerComponent(env, component, handler);
}

JNIEXPORT void JNICALL Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(
    JNIEnv* env, jobject /*receiver*/, jobject component, jobject /*handler*/) {
  unregisterComponent(env, component);
}

}  // extern "C"
