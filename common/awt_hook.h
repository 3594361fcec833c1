// The library's Java class (AwtKeyHook, compiled from common/java and
// carried inside the library) as native code uses it: defined at the first
// registration in the class loader of this copy's NativeLibrary class, so
// that every copy of the library, one per class loader, has its own class
// bound to its own code and unloaded with it.
//
// The class is set up once, by the first registration; registrations on
// other threads meanwhile wait for it, so that each either gets the hook or
// finds that the AWT refused it. None of these is called with a lock of the
// library held: they run Java.
#pragma once

#include <jni.h>

#include "registration_table.h"

// The native methods of the class; registration.cpp implements them.
void JNICALL onHookKeyEvent(JNIEnv* env, jclass hookClass, jint slot, jlong serial, jint id,
                            jobject keyEvent);
void JNICALL onHookFocusLost(JNIEnv* env, jclass hookClass, jint slot, jlong serial);
void JNICALL onHookWindowChanged(JNIEnv* env, jclass hookClass, jint slot, jlong serial,
                                 jobject heavyweight, jboolean isComponent);

// Whether the object is a java.awt.Component, and whether a lightweight one.
// Unknown (the AWT's classes cannot be had) counts as a heavyweight component.
enum class ComponentKind { kNotAComponent, kHeavyweight, kLightweight };
ComponentKind componentKindOf(JNIEnv* env, jobject object);

// Attaches a hook for the registration to the component; a local
// reference to it, or null when the class could not be had or the AWT
// refused. Runs Java that takes the AWT's tree lock and calls back
// onHookWindowChanged: call it without the registration lock.
jobject installAwtHook(JNIEnv* env, jobject component, jobject handler, RegistrationId id);

// Detaches the hook from its component. Without the registration lock.
void removeAwtHook(JNIEnv* env, jobject hook);

// Private fields of the event, read without access checks. The X keycode of
// an XToolkit key event (0 for events made in Java), and the native message
// a Windows key event was made from (a local reference, or null).
jlong keyEventRawCode(JNIEnv* env, jobject keyEvent);
jbyteArray awtEventNativeData(JNIEnv* env, jobject event);
