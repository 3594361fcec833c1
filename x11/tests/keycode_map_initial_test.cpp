// keyCodeForXKeycode before any server was mapped, in a process of its own:
// the XFree86 numbering is assumed, so a key is its keycode minus 8.
#include <gtest/gtest.h>

#include "x11/keycode_map.h"

namespace {

TEST(KeycodeMapBeforeUpdate, GivesKeycodeMinusEight) {
  for (unsigned keycode = 0; keycode < 256; ++keycode) {
    EXPECT_EQ(keyCodeForXKeycode(keycode), keycode <= 8 ? 0 : static_cast<KeyCode>(keycode - 8))
        << keycode;
  }
}

}  // namespace
