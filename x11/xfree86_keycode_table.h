// The XFree86 keycode of every XKB key name, alias names included, taken at
// build time from the installed keyboard data (generate_xfree86_keycodes.sh).
#pragma once

#include <cstddef>
#include <cstdint>

// XKB key names have at most this many characters; shorter ones are padded
// with NUL, and a name of full length has no terminator.
inline constexpr std::size_t kXkbKeyNameLength = 4;

struct XFree86Keycode {
  char name[kXkbKeyNameLength + 1];
  std::uint8_t keycode;
};

// Sorted by name in byte order, one entry per name.
extern const XFree86Keycode kXFree86Keycodes[];
extern const std::size_t kXFree86KeycodeCount;

// The XFree86 keycode of the key with this XKB name (kXkbKeyNameLength
// characters at most, as XKB sends it), or 0 when the XFree86 keycodes have
// no such name.
unsigned xfree86KeycodeForName(const char* name);
