// The registered component windows: for each, the window procedure it had
// before registration and the handler to notify. Fixed table, linear search
// from index 0, first match wins.
#pragma once

#include "state_block.h"

// Entry points run on a Java thread while the window thread reads the table:
// every use of the table (and of a handler reference found in it) happens
// while this lock is held. Never call into Java while holding it.
class WindowTableLock {
 public:
  WindowTableLock();
  ~WindowTableLock();
  WindowTableLock(const WindowTableLock&) = delete;
  WindowTableLock& operator=(const WindowTableLock&) = delete;
};

// Stores the three in the first free entry; returns false (storing nothing)
// when all entries are in use.
bool addWindowEntry(HWND window, HandlerRef handler, WNDPROC previousProc);
// Frees the first entry for the window and returns its registration; 0 and
// nothing done if there is none.
RegistrationSerial removeWindowEntry(HWND window);
// The handler / previous procedure of the first entry for the window, or null.
HandlerRef getHandlerForWindow(HWND window);
WNDPROC getPreviousProcForWindow(HWND window);
// True when an entry could be added now.
bool hasFreeWindowEntry();
// A local reference to the window's handler, valid after an unregistration
// on another thread deletes the global one, with its methods if known.
PinnedHandler pinHandlerForWindow(JNIEnv* env, HWND window);
// The same in two steps, for a caller that needs to know whether there is a
// handler before it asks for an environment: the window's first entry (null
// if none; valid while the lock is held), and its handler pinned (nothing for
// a null entry or handler).
const WindowEntry* findWindowEntry(HWND window);
PinnedHandler pinEntryHandler(JNIEnv* env, const WindowEntry* entry);
// Keeps the methods in the window's entry, if it still holds the same
// registration.
void rememberHandlerMethods(HWND window, RegistrationSerial registration,
                            const HandlerMethods& methods);
