// The Xt path: an event handler at the head of a registered widget's list
// reports its key events, which then go on to the AWT, and its focus loss;
// a destroy callback gives the widget back when Xt destroys it.
#pragma once

#include "x11_headers.h"

// False (nothing inserted) when the process has no Xt.
bool insertXtHandler(Widget widget);
void removeXtHandler(Widget widget);

// Puts the inserted handler back at the head of the widget's list: the
// application may have inserted a handler of its own there since, one that
// could end the dispatch before the library's.
void raiseXtHandler(Widget widget);
