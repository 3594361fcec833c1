// Windows key messages to key codes: the codes an X server with the XFree86
// keyboard map gives the same keys, minus 8.
#pragma once

#include <cstdint>

#include "common/java_contract.h"
#include "win32_api.h"

// scan: the message's scan byte (or the right-Alt code where the keystroke
// filter substitutes it); vk: wParam; lParam: bit 24 is the extended flag.
// layoutWindow: the layout asked for the French rule is that of the thread
// owning this window (null: the calling thread's).
KeyCode translateKeyCode(std::uint16_t scan, WPARAM vk, LPARAM lParam,
                         HWND layoutWindow = nullptr);

// True when the active keyboard layout (keyboard_layout.h) is one of the
// French ones.
bool isFrenchLayout(HWND layoutWindow = nullptr);
