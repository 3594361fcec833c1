// The keystroke filter: turns a registration's stream of the four Windows key
// messages into press and release reports, reshaping it for AltGr and two
// keys of Japanese layouts. It serves the key messages a subclassed window
// receives and those that come back inside the AWT's key events; each
// registration's stream keeps its own state (key_stream.h).
#pragma once

#include "common/registration_table.h"
#include "key_stream.h"
#include "win32_api.h"

// Where a stream's reports go, and whose keyboard layout the
// layout-dependent rules ask: the thread owning layoutWindow's, or the
// calling thread's when it is null (the window procedure runs on the
// window's own thread).
struct KeyTarget {
  RegistrationId registration;
  HWND layoutWindow;
  JNIEnv* env;  // the thread's environment; null: attach to the saved VM
};

// Runs one message through the registration's stream and reports what it
// gives. False (and nothing done) when it is not one of the four key
// messages; true, reporting nothing, when the registration is gone.
bool reportKeyMessage(const KeyTarget& target, UINT message, WPARAM wParam, LPARAM lParam);

// True when the layout (of layoutWindow's thread, or the calling thread's)
// is Japanese.
bool isJapaneseLayout(HWND layoutWindow = nullptr);
