// A count of the keymap changes the X server announces on the AWT's own
// display connection, so that the event paths learn of a change with one
// atomic load per key event and no system call.
//
// The library starts no thread and must not read the AWT's connection
// itself, so it cannot wait for events of a connection of its own, and
// asking the server at every key (a round trip) or even polling a socket
// (a system call) would cost more than all the rest of a key event. The AWT
// reads its connection anyway, on its own thread (XToolkit) or in Xt's
// dispatch: the library asks the server for XKB's new-keyboard and key-name
// notifications on that connection, and a converter of XKB's events placed
// in front of Xlib's own counts them as Xlib reads them, in the order of
// the connection's events, so before the key events that follow them. Xlib
// then converts them as before; the AWT gets the notifications it selected
// itself (XToolkit: new keyboard and map) and ignores the key-name ones.
#pragma once

#include "x11_headers.h"

// Starts counting the display's keymap changes, once per display (a few
// displays; more are not watched). xkbEventBase is XKB's event code on the
// display. The caller makes the display safe to use (it holds the AWT's lock).
void watchKeymapChanges(Display* display, int xkbEventBase);

// The changes counted so far on every watched display. Any thread, lock-free.
unsigned keymapChangesSeen();
