// The window-level path: a registered heavyweight component's window is
// subclassed with keyWindowProc. Where the AWT hook reports the component's
// keys (today's runtimes), the subclass only watches: every message goes on
// to the window's own procedure. Where it does not, the subclass takes the
// four key messages away from the component and reports them.
#pragma once

#include "win32_api.h"

LRESULT CALLBACK keyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
