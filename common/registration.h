// Registration and unregistration of a component, the same in both builds:
// the entry points check their arguments the platform's way and call these.
//
// A registration belongs to the component, as a Java listener does. Any
// java.awt.Component can be registered, heavyweight or lightweight, before
// or after it has a native window. Its AWT hook tells the core every time
// the component gets or loses a native window; the core attaches the
// registration to the new window (hooking it through the platform when the
// component is heavyweight) and gives the old one back. The registration
// ends with its unregistration, or when the component is collected.
//
// Without the AWT hook (an AWT that refuses it), a registration is made only
// for a component whose window exists now and can be hooked; it reports
// from that window until unregistered.
#pragma once

#include <jni.h>

// The handler may be null: the registration then reports to nobody.
void registerComponent(JNIEnv* env, jobject component, jobject handler);

// Ends the component's first registration, if any. Returns once no other
// thread is still calling its handler (a call on this thread, from inside
// the handler itself, is not waited for).
void unregisterComponent(JNIEnv* env, jobject component);
