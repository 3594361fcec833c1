// The library's two entry points called as Java calls them from a static
// native method; the receiver, which the library ignores, is null.
#pragma once

#include <jni.h>

#include "common/native_library_entry_points.h"

inline void registerKeyEventHandler(JNIEnv* env, jobject component, jobject handler) {
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(env, nullptr, component,
                                                                       handler);
}

inline void unregisterKeyEventHandler(JNIEnv* env, jobject component) {
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(env, nullptr, component,
                                                                         nullptr);
}
