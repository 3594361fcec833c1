// The native window behind an AWT component, found through the AWT Native
// Interface: its X window and, where Xt may be asked, its Xt widget.
#pragma once

#include <jni.h>

#include "x11_headers.h"

struct ComponentWindow {
  Display* display;  // null when the lookup failed
  Window window;     // 0 when the lookup failed
  Widget widget;     // null unless Xt was asked and knows the window
};

struct WindowLookup {
  // Xt is asked only where the AWT is built on it: an Xt that did not open
  // the AWT's display ends the process when asked about it.
  bool askXt;
  // Runs with what was found while the drawing surface is locked, which
  // holds the AWT's lock: the one time the library may use the AWT's
  // display or its widgets. May be null.
  void (*whileLocked)(const ComponentWindow& found, void* context);
  void* context;
};

// Every JAWT object acquired here is released before it returns. Fails when
// JAWT gives no drawing surface for the component, the surface cannot be
// locked or no surface info comes back.
ComponentWindow lookupComponentWindow(JNIEnv* env, jobject component, const WindowLookup& lookup);
