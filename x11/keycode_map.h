// The X server's keycodes in the contract's numbering: the keycode that an X
// server with the XFree86 keycodes gives the same key, minus 8. Servers with
// the evdev keycodes (the default of today's Xorg, Xwayland and Xvfb) number
// most keys differently, so keys are matched by their XKB names.
#pragma once

#include "common/java_contract.h"
#include "common/key_set.h"
#include "x11_headers.h"  // include first: it renames Xlib's KeyCode to XKeyCode

// Asks the server (through XKB) the name of each of its keycodes and maps every keycode to
// the code of the key with the same name in the XFree86 numbering, minus 8. Process-wide;
// each call replaces the map. The caller makes the display safe to use on this thread
// (it holds the AWT/JAWT lock, which also keeps two updates from overlapping). When the
// server gives no names (no XKB), the map is keycode - 8. From then on the server's
// keymap changes on the display are counted (keymap_watch.h).
void updateKeycodeMap(Display* display);

// Whether the server announced a keymap change since the map was last read: the event
// paths ask it before each key they translate, and read the map again when it is. Two
// atomic loads; any thread.
bool keycodeMapStale();

// updateKeycodeMap on the display the map was last read from (nothing before the first
// update). The caller holds the AWT's lock.
void rereadKeycodeMap();

// The contract's code for an X keycode of the last mapped server; 0 when the key has no
// XFree86 number (such keys are not reported). Before any update: keycode - 8, and 0 for
// keycodes up to 8. Lock-free and allocation-free: called for every key event, from any thread.
KeyCode keyCodeForXKeycode(unsigned keycode);

// The codes of the keys the server says are down now (one round trip), asked
// on the display the map was last read from; false before there is one. The
// caller holds the AWT's lock.
bool codesOfKeysDown(KeySet* down);
