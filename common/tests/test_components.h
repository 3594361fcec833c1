// Components of the Windows build's JVM tests: strokelink.testhandlers.
// TestComponent instances whose native life the test plays (displayable or
// not, lightweight or not, refusing the library's hook or not), each given a
// stand-in window through the Win32 stand-in's component lookup, and
// registered through the library's entry points.
#pragma once

#include <jni.h>

#include "tests/support/entry_point_calls.h"
#include "win32/win32_api.h"

// A new TestComponent (a local reference of the calling thread), not yet
// displayable unless said.
jobject newTestComponent(JNIEnv* env, bool lightweight = false, bool refusesHook = false);
// Heavyweight and displayable from the start: registered, it takes the hook
// (the AWT-level path) or, refusing it, the window-level path.
jobject shownComponent(JNIEnv* env);
jobject componentRefusingTheHook(JNIEnv* env);

// The native window the component (heavyweight) has from now on.
void giveWindow(JNIEnv* env, jobject component, HostWindow* window);
// Makes the component and its children displayable or not and dispatches
// the AWT's hierarchy event of the change to each.
void setDisplayable(JNIEnv* env, jobject component, bool displayable);
// Tells the component and its children of a new native window.
void announceNewWindow(JNIEnv* env, jobject component);
void addChild(JNIEnv* env, jobject parent, jobject child);
// A FocusEvent.FOCUS_LOST of from (to: the opposite, may be null), to the
// toolkit's listeners.
void dispatchFocusLost(JNIEnv* env, jobject from, jobject to);

// The library's two entry points, as NativeLibrary calls them.
