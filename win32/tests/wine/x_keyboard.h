// Real key input for windows under Wine: keys typed on the X server through
// XTest reach the window through Wine's own keyboard driver, as a user's
// would. The X side is run by programs of the build machine, which Wine
// starts for the test program: xdotool for the input focus, and xkb_type
// (x11/tests/xkb_type.c), which names keys by their XKB names, so that the
// same physical keys are typed whatever numbering the server gives them.
// Both paths come from the environment: STROKELINK_RUN_ON_X (run-on-x.sh)
// and STROKELINK_XKB_TYPE; STROKELINK_X_KEYCODES, when set, is the keycode
// numbering (evdev or xfree86) the server must have.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Gives the window's X window the input focus and waits until the X server
// says it has it. Empty on success, else what went wrong.
std::string focusXWindowOf(HWND window);

// Types the keys (NAME: press and release; +NAME: press; -NAME: release),
// returning once the X server has taken them all. Empty on success, else
// what went wrong.
std::string typeKeys(const std::vector<std::string>& keys);
