// The Xt path: an event handler at the head of a registered widget's list
// reports its key events, which then go on to the AWT, and its focus loss;
// a destroy callback gives the widget back when Xt destroys it.
#pragma once

#include "x11_headers.h"

// False (nothing inserted) when the process has no Xt.
bool insertXtHandler(Widget widget);
void removeXtHandler(Widget widget);
