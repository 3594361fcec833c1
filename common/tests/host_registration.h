// Registration of a stand-in window the way the Windows entry points do it,
// for tests of the Windows core in the JDK's VM (the entry points themselves
// need a drawing surface from JAWT, which the stand-in does not offer): the
// handler's global reference, the window entry and the subclass under the
// table lock, and the component's AWT hook with the window's first
// registration, all under the RegistrationLock; unregistration undoes them
// in the same order and then, with no lock held, waits for the calls of the
// removed handler under way on other threads.
//
// The window manager's part is played by sendMessage: it reads the window's
// procedure under a lock that the subclassing also takes, as Windows
// serialises SetWindowLongPtr with the dispatch of a message.
#pragma once

#include <jni.h>

#include "win32/win32_api.h"

void registerHostWindow(JNIEnv* env, HostWindow& window, jobject component, jobject handler);
void unregisterHostWindow(JNIEnv* env, HostWindow& window);

// Dispatches the message to the window's current procedure, as SendMessage
// does on the window's own thread.
LRESULT sendMessage(HostWindow& window, UINT message, WPARAM wParam, LPARAM lParam);
