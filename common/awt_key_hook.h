// The AWT-level hook: a toolkit listener per registered component, defined in
// the VM by the library from the class bytes it carries, that hands the
// component's key presses and releases to the platform's code. Today's Java
// runtimes give a component inside a window no key messages of its own (on
// Windows the frame's window keeps the focus; on Linux there is no Xt), so
// the AWT's key events are the one place where its keys are seen.
//
// Callers hold the RegistrationLock: the hooks are recorded in a fixed table
// that the entry points alone use.
#pragma once

#include <jni.h>

// The registered component's native window as the hook carries it (an HWND
// or an X window id).
using NativeWindowId = jlong;

// java.awt.event.KeyEvent's event ids.
inline constexpr jint kAwtKeyPressed = 401;
inline constexpr jint kAwtKeyReleased = 402;

// Defined by each platform: receives a key press or release (id) of the
// component registered for window, with the KeyEvent itself. Runs on the AWT
// event dispatch thread and must return without an exception pending.
void JNICALL onAwtKeyEvent(JNIEnv* env, jclass hookClass, NativeWindowId window, jint id,
                           jobject keyEvent);

// Hooks the component, reporting its keys for window, unless a hook for
// window exists already. False when no hook could be installed (no free
// slot, or the AWT refused); nothing is then left behind.
bool installAwtKeyHook(JNIEnv* env, jobject component, NativeWindowId window);

// Removes window's hook, if any, and releases what it held.
void removeAwtKeyHook(JNIEnv* env, NativeWindowId window);

// The class name of the AWT's toolkit into buffer (truncated to fit); false
// when it cannot be had.
bool awtToolkitClassName(JNIEnv* env, char* buffer, int size);

// Private fields of the event, read without access checks. The X keycode of
// an XToolkit key event (0 for events made in Java), and the native message
// a Windows key event was made from (a local reference, or null).
jlong keyEventRawCode(JNIEnv* env, jobject keyEvent);
jbyteArray awtEventNativeData(JNIEnv* env, jobject event);
