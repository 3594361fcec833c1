// What each platform (win32/, x11/) provides to the registration core: it
// finds a component's native window, hooks and unhooks a window, and turns
// the native key event an AWT key event carries into key codes. The core
// keeps every table; the platform keeps none.
#pragma once

#include <jni.h>

#include "registration_table.h"

struct NativeWindow {
  NativeWindowId id;    // 0 when the component has none
  bool hookable;        // the platform can hook the window itself
  bool keysFromWindow;  // a hooked window reports keys itself (Xt); else the AWT's key events do
};

// Runs work with the heavyweight component's native window, while the AWT
// cannot destroy or replace it (the drawing surface is locked). Never given
// a lightweight component. False, and work not run, when there is no window.
using WhileWindowLocked = void (*)(const NativeWindow& window, void* context);
bool withNativeWindow(JNIEnv* env, jobject heavyweight, WhileWindowLocked work, void* context);

// Hooks the window (Windows: subclassing; Xt: an event handler) and
// records in *data what unhooking needs. Called with the table lock held.
bool hookWindow(NativeWindowId window, void** data);
// Gives the window back. Called with the table lock held; not for a window
// that is already destroyed.
void unhookWindow(NativeWindowId window, void* data);

// A key press or release (id: kAwtKeyPressed or kAwtKeyReleased) of the
// registration, from the native event the AWT key event carries. window is
// the native window the registration's keys come through (its own or its
// heavyweight ancestor's; 0 if unknown). On the event dispatch thread; must
// return without an exception pending.
void onAwtKeyEvent(JNIEnv* env, RegistrationId registration, NativeWindowId window, jint id,
                   jobject keyEvent);

// Called at every registration that found a window.
void onRegistered();
