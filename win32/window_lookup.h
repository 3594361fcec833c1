// The native window behind a heavyweight AWT component, found through the
// AWT Native Interface (window_lookup.cpp) or, in host builds, through the
// tests' stand-in (host/). The component's drawing surface stays locked
// while the caller works with the window, so AWT cannot destroy or replace
// the window in the meantime.
#pragma once

#include <jni.h>

#include "win32_api.h"

// Runs work with the component's window; false, and work not run, when
// JAWT gives no surface, the lock fails or no window comes back. Whatever
// was acquired is released before it returns, in the reverse order.
using WithWindow = void (*)(HWND window, void* context);
bool withComponentWindow(JNIEnv* env, jobject component, WithWindow work, void* context);
