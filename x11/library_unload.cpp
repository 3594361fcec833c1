// The library's unload hook. A copy of the library loaded by a class loader
// is unloaded with it; Xlib must not call into it afterwards (keymap_watch.h).
#include <jni.h>

#include "awt_lock.h"
#include "keymap_watch.h"

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
  void* env = nullptr;
  if (vm->GetEnv(&env, JNI_VERSION_1_2) != JNI_OK) return;
  underAwtLock(static_cast<JNIEnv*>(env), stopWatchingKeymapChanges);
}
