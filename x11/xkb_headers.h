// Xlib's XKB client interface. Its structures hold Xlib's KeyCode, which
// x11_headers.h renames to XKeyCode; the same renaming applies here, so the
// structures keep their 8-bit keycodes next to the library's KeyCode.
#pragma once

#include "x11_headers.h"

#define KeyCode XKeyCode
#include <X11/XKBlib.h>
#undef KeyCode
