// A count of the keymap changes the X server announces on the AWT's own
// display connection, so that the event paths learn of a change with one
// atomic load per key event and no system call.
//
// The library starts no thread and must not read the AWT's connection
// itself, so it cannot wait for events of a connection of its own; asking
// the server at every key (a round trip), or even polling a socket of its
// own (a system call), would cost more than all the rest of a key event.
// The AWT reads its connection anyway, on its own thread (XToolkit) or in
// Xt's dispatch: the library asks the server for XKB's new-keyboard and
// key-name notifications on that connection, and a converter of XKB's
// events put in front of Xlib's own counts them as Xlib reads them, in the
// order of the connection's events, so before the key events that follow
// them. Xlib then converts them as before: the AWT gets the XKB events it
// selected itself (XToolkit: new keyboard, map) and ignores the key-name
// ones as it ignores other XKB events.
//
// Copies of the library in other class loaders share one count per display
// (one copy's converter counts for all), and a copy that is unloaded first
// gives the converter back to Xlib.
#pragma once

#include "x11_headers.h"

// Starts counting the display's keymap changes unless they are counted
// already (for a few displays; more are not counted), and makes the
// display's count the one keymapChangesSeen reads. xkbEventBase is XKB's
// event code on the display. The caller holds the AWT's lock.
void watchKeymapChanges(Display* display, int xkbEventBase);

// The changes counted so far on the display last watched. Any thread,
// lock-free; 0 before any display is watched.
unsigned keymapChangesSeen();

// Gives Xlib back its converters, before the library is unloaded; the
// counts move once more, so that another copy reads its map again and takes
// the counting over. The caller holds the AWT's lock.
void stopWatchingKeymapChanges();
