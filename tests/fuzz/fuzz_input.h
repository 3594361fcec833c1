// The byte formats the fuzz targets read, and their writing, which the seed
// corpus generator uses. Both formats are sequences of records; a record cut
// short by the end of the input is dropped.
//
// Window messages (win32_key_messages_fuzzer), four bytes a record:
//   byte 0: bits 0-2 window (modulo kWindowCount), bits 3-5 operation,
//           bit 6 lParam sign-extended from 32 bits (as a 64-bit Windows may
//           hand it over)
//   key messages: byte 1 virtual key, byte 2 scan byte, byte 3 bit 0
//           extended, bit 1 previous key state (lParam bit 30), bit 2
//           transition (bit 31), bit 3 context code (bit 29), bits 4-7 the
//           virtual key's bits 8-11
//   kChar:  byte 1 the character, bytes 2-3 lParam bits 16-31
//   kOther: bytes 1-2 the message (little-endian), byte 3 wParam
//   kLayout: byte 1 the layout (modulo kLayoutCount)
//   kRegistration: byte 1 bit 0 set: unregister the window's first entry;
//           clear: register the window (again) for handler byte 2 (modulo
//           kHandlerChoices)
//
// AWT key events (awt_path_fuzzer), records of variable length:
//   byte 0 bits 0-1: kMessage: byte 1 (bits 0-5) a length, then that many
//                              bytes of a native message
//                    kXKeycode: four bytes of a raw X keycode (little-endian)
//                    kAwtLayout: byte 1 the layout (modulo kLayoutCount)
//                    kAwtWindow: byte 1 the component's window (modulo
//                              kWindowCount)
#pragma once

#include <cstdint>
#include <string>

#include "win32/win32_api.h"

namespace fuzz_input {

// Windows A and B (their handlers' names), one registered with a null
// handler, one with a handler lacking "notifyKeyPressed", one whose handler
// throws.
enum WindowIndex {
  kWindowA,
  kWindowB,
  kNullHandlerWindow,
  kReleaseOnlyWindow,
  kThrowingWindow,
  kWindowCount
};
// A registration's handler: one of the four, or null.
inline constexpr int kHandlerChoices = 5;

// US, French, Japanese, and a layout query that fails.
enum Layout { kUs, kFrench, kJapanese, kFailingQuery, kLayoutCount };

enum Operation {
  kKeyDown,
  kKeyUp,
  kSysKeyDown,
  kSysKeyUp,
  kChar,
  kOther,
  kLayoutChange,
  kRegistration
};

enum AwtOperation { kMessage, kXKeycode, kAwtLayout, kAwtWindow };

inline constexpr int kLargestMessage = 48;  // sizeof(MSG) of a 64-bit runtime

inline std::uint8_t byteOf(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }

inline void appendKeyMessage(std::string& input, WindowIndex window, UINT message, WPARAM vk,
                             unsigned scan, bool extended) {
  const Operation operation = message == WM_KEYDOWN      ? kKeyDown
                              : message == WM_KEYUP      ? kKeyUp
                              : message == WM_SYSKEYDOWN ? kSysKeyDown
                                                         : kSysKeyUp;
  const bool up = operation == kKeyUp || operation == kSysKeyUp;
  input += static_cast<char>(byteOf(window | operation << 3));
  input += static_cast<char>(byteOf(static_cast<unsigned>(vk)));
  input += static_cast<char>(byteOf(scan));
  input += static_cast<char>(
      byteOf((extended ? 1u : 0u) | (up ? 6u : 0u) | (static_cast<unsigned>(vk >> 8) & 0xF) << 4));
}

inline void appendLayout(std::string& input, Layout layout) {
  input += static_cast<char>(byteOf(kLayoutChange << 3));
  input += static_cast<char>(byteOf(layout));
  input += std::string(2, '\0');
}

inline void appendAwtLayout(std::string& input, Layout layout) {
  input += static_cast<char>(kAwtLayout);
  input += static_cast<char>(byteOf(layout));
}

inline void appendAwtWindow(std::string& input, WindowIndex window) {
  input += static_cast<char>(kAwtWindow);
  input += static_cast<char>(byteOf(window));
}

// A 64-bit runtime's MSG: hwnd, message, wParam, lParam, time, point.
inline void appendAwtMessage(std::string& input, UINT message, WPARAM wParam, LPARAM lParam) {
  std::uint8_t msg[kLargestMessage] = {};
  const std::uint64_t fields[] = {message, wParam, static_cast<std::uint64_t>(lParam)};
  for (int field = 0; field < 3; ++field) {
    for (int i = 0; i < 8; ++i) msg[8 + 8 * field + i] = byteOf(fields[field] >> (8 * i));
  }
  input += static_cast<char>(kMessage);
  input += static_cast<char>(kLargestMessage);
  input.append(reinterpret_cast<const char*>(msg), sizeof msg);
}

}  // namespace fuzz_input
