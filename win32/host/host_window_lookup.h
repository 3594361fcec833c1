// The host build's stand-in for the AWT Native Interface: tests say which
// stand-in window a component object has, and withComponentWindow
// (window_lookup.h) answers from that.
#pragma once

#include <jni.h>

#include "win32/win32_api.h"

namespace hostWin32 {
// The component's window from now on; a null window takes it away. Holds
// the component weakly.
void setComponentWindow(JNIEnv* env, jobject component, HWND window);
// Forgets every component, letting go of their weak references.
void forgetComponentWindows(JNIEnv* env);
}  // namespace hostWin32
