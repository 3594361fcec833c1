// Real Xt on the test's X server in the part of an Xt-based AWT's toolkit,
// and the AWT native interface such an AWT offers, for host tests that run
// the library's own registration and Xt handler: a component is given a
// widget of its own, and the interface's locks are Xt's application lock,
// which XtDispatchEvent holds too, as the AWT's lock is held while an
// Xt-based AWT dispatches. Linking this replaces the library's run-time
// binding of JAWT and its question about the AWT's toolkit (the stand-in is
// one built on Xt).
#pragma once

#include <jni.h>

#include <functional>

#include "x11/x11_headers.h"  // first: it renames Xlib's KeyCode

namespace xtHost {

// Xt, for threads, on the display of $DISPLAY; false when there is none.
bool open();
Display* display();

// A new Core widget, realized, in a shell of its own.
Widget newWidget(const char* name);

// From now on JAWT gives the component the widget's window (held weakly).
void giveWidget(JNIEnv* env, jobject component, Widget widget);
// Lets go of every component.
void forgetComponents(JNIEnv* env);

// Events of the widget's window, made here, through XtDispatchEvent on the
// calling thread, as if read from the server.
void dispatchKey(Widget widget, unsigned keycode, bool press);
void dispatchFocusOut(Widget widget);

// The events Xt's connection selects on the widget's window: those its
// handlers ask for.
long selectedEvents(Widget widget);

// Runs the hook on the calling thread at every Lock of the interface (the
// AWT's or a surface's) before the lock is taken, until cleared with
// nullptr: a test's way to see a thread about to wait for the AWT's lock.
void onAwtLock(std::function<void()> hook);

}  // namespace xtHost
