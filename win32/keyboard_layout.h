// The active keyboard layout, as Windows names it: eight hex digits whose
// last four are the language identifier. Layouts are per thread: a user's
// switch changes the layout of the thread that owns the window with the
// keyboard focus.
#pragma once

#include "win32_api.h"

// True when the language identifier of the layout equals one of the given
// four-digit ids, compared without regard to case. The layout is that of
// the thread owning window, or the calling thread's for a null window. A
// failing query matches nothing.
bool activeLayoutLanguageIsOneOf(HWND window, const char* const* languageIds, int count);
