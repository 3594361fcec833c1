// The registrations of the X11 build: for each registered component, its
// handler and the key it was registered under, either its Xt widget (where
// the AWT is built on Xt) or its X window (the AWT-level path). Fixed table,
// linear search from index 0, first match wins.
//
// Threads: the entry points change it on a Java thread while the event paths
// read it on the event thread. Every use happens with HandlerMapLock held;
// neither Xt nor Java is ever called with it held (Xt may hold its own lock
// while it calls the event handler, and a Java handler may call back into
// the library).
#pragma once

#include "common/handler_notification.h"
#include "common/java_contract.h"
#include "x11_headers.h"

inline constexpr int kHandlerMapSize = 100;

class HandlerMapLock {
 public:
  HandlerMapLock();
  ~HandlerMapLock();
  HandlerMapLock(const HandlerMapLock&) = delete;
  HandlerMapLock& operator=(const HandlerMapLock&) = delete;
};

enum class Added { kNothing, kFirstForKey, kAnotherForKey };

// Xt path. The widget's handler is that of its first entry; a null widget
// finds nothing.
// The remove functions free the first entry and return its registration (0
// and nothing done when there is none).
Added addHandlerForWidget(Widget widget, HandlerRef handler);
HandlerRef getHandlerForWidget(JNIEnv* env, Widget widget);
RegistrationSerial removeHandlerForWidget(Widget widget);

// AWT path, by the component's X window.
Added addHandlerForWindow(Window window, HandlerRef handler);
HandlerRef getHandlerForWindow(Window window);
RegistrationSerial removeHandlerForWindow(Window window);
bool hasHandlerForWindow(Window window);

// The handler of the widget's or window's first entry, pinned under the lock
// by a local reference that stays valid after an unregistration on another
// thread deletes the global one; pinned.local is null if there is none. The
// call about to be made is recorded as under way in the same hold of the
// lock (deliveries_in_progress.h); the caller ends it.
PinnedHandler pinHandlerForWidget(JNIEnv* env, Widget widget);
PinnedHandler pinHandlerForWindow(JNIEnv* env, Window window);

// Keeps the methods a delivery looked up in the entry of that registration,
// if it is still there.
void rememberHandlerMethods(RegistrationSerial registration, const HandlerMethods& methods);
