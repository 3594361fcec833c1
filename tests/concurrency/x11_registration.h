// Registration in the X11 build's table in the steps the entry points take
// (x11/wyvra_gui_tessel_keyboard_NativeLibrary.cpp), minus the component's
// lookup, the Xt event handler's insertion and the AWT hook, which need a
// real AWT: the handler's global reference is made and the keycode map is
// read from the display (as every registration's lookup does), then the entry
// is added under the table lock, all under the RegistrationLock.
// Unregistration takes the key's first entry out under the table lock,
// deletes its reference, and returns once no other thread is still calling
// the handler.
#pragma once

#include <jni.h>

#include "x11/x11_headers.h"  // first: it renames Xlib's KeyCode

void registerAwtWindow(JNIEnv* env, Display* display, Window window, jobject handler);
void unregisterAwtWindow(JNIEnv* env, Window window);

void registerXtWidget(JNIEnv* env, Display* display, Widget widget, jobject handler);
void unregisterXtWidget(JNIEnv* env, Widget widget);
