// The native message a Windows AWT key event carries: the MSG of the key
// message it was made from, as the bytes of the runtime's own process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32_api.h"

// MSG differs between 32-bit and 64-bit processes only in its widths:
// hwnd, message, wParam, lParam, then time and the cursor position.
enum class MessageLayout { kX86, kX64 };

struct KeyMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Reads message, wParam and lParam from a MSG laid out for layout. False
// when the bytes are too few for one.
bool decodeNativeMessage(const std::uint8_t* bytes, std::size_t size, MessageLayout layout,
                         KeyMessage* message);

// The layout of this process's MSG, which is what the AWT wrote.
MessageLayout processMessageLayout();
