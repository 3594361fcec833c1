// Registration and unregistration of a stand-in window in the steps the
// Windows entry points take (win32/entry_points.cpp), minus the component's
// window lookup and its AWT hook, which need JAWT and a real AWT: the VM is
// saved under the table lock, the handler's global reference is made, and the
// window is subclassed and recorded under the table lock; unregistration
// forgets the entry and, with the window's last one, restores its procedure
// under the same lock, deletes the reference, and returns once no other
// thread is still calling the handler.
//
// The window manager's role is played by currentProcedure: it reads the
// window's procedure under a lock that subclassing also takes, as Windows
// serialises SetWindowLongPtr with the dispatch of a message to the window.
#pragma once

#include <jni.h>

#include "win32/win32_api.h"

// What registration writes besides the table and the window. The entry
// points also save the VM and restart the Japanese layout's Hankaku/Zenkaku
// alternation of both keystroke streams (kAll). The event threads use the
// toggle without the table lock, so ThreadSanitizer reports the restart as a
// data race with a delivery in flight on a Japanese layout. kTableOnly leaves
// the two writes out; the VM must then have been saved before any event
// thread runs, as by an earlier registration.
enum class RegistrationWrites { kAll, kTableOnly };

void registerWindow(JNIEnv* env, HostWindow& window, jobject handler, RegistrationWrites writes);
void unregisterWindow(JNIEnv* env, HostWindow& window);

// The window's current procedure, as the window manager would call it.
WNDPROC currentProcedure(HostWindow& window);
