// Which slot reports a hooked window's keys, found in constant time: the
// window-level event paths (the Windows subclass, the Xt handler) look a
// window up at every key, however many registrations there are. An
// open-addressing table keyed by window, kept by the registration table
// under its lock; it grows (allocates) only when a window is added, which
// happens at registration, never on the event path.
#pragma once

#include "registration_table.h"

// The slot the window maps to, or -1.
int indexedSlotOfWindow(NativeWindowId window);
// Maps the window to the slot (-1: removes it). False when the table could
// not grow; the window is then not indexed.
bool indexWindow(NativeWindowId window, int slot);
