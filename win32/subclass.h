// The window-level path, where the AWT hook cannot report a heavyweight
// component's keys (an AWT that refuses it): the component's window is
// subclassed with keyWindowProc, which takes the four key messages away from
// the component and reports them. Where the AWT hook reports the keys
// (today's runtimes), no window is subclassed.
#pragma once

#include "win32_api.h"

LRESULT CALLBACK keyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
