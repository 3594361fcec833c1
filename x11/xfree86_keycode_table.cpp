/*
 * Holds the generated keycode table sorted by name and finds an XKB key name in it by binary
 * search.
 */
#include "xfree86_keycode_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

const XFree86Keycode kXFree86Keycodes[] = {
#include "xfree86_keycodes.inc"
};
const std::size_t kXFree86KeycodeCount = std::size(kXFree86Keycodes);

unsigned xfree86KeycodeForName(const char* name) {
  const XFree86Keycode* end = kXFree86Keycodes + kXFree86KeycodeCount;
  const XFree86Keycode* found = std::lower_bound(
      kXFree86Keycodes, end, name, [](const XFree86Keycode& entry, const char* key) {
        return std::strncmp(entry.name, key, kXkbKeyNameLength) < 0;
      });
  // The comparisons read at most four bytes, so an unterminated name is safe; an entry that only
  // follows the name gives 0.
  if (found == end || std::strncmp(found->name, name, kXkbKeyNameLength) != 0) return 0;
  return found->keycode;
}
