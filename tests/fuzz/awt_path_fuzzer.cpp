// libFuzzer target: the AWT path of both builds. Arbitrary bytes as the
// native message of a Windows AWT key event, decoded as both a 32-bit and a
// 64-bit runtime would have laid it out, then carried by a key event of one
// of the registered components to its hook, which hands it to the library's
// native method: the library decodes it as the runtime's layout and puts it
// through its filter (keyboard layouts change in between); and arbitrary
// raw X keycodes through the X11 build's keycode map, which is read from the
// X server named by DISPLAY first, if there is one. The input format is in
// fuzz_input.h.
// clang-format off
#include "x11/x11_headers.h"  // first: it renames Xlib's KeyCode
// clang-format on

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "fuzz_windows.h"
#include "recording_java_vm.h"
#include "win32/native_message.h"
#include "x11/keycode_map.h"

namespace {

using namespace fuzz_input;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::uint64_t littleEndian(const std::uint8_t* bytes, int width) {
  std::uint64_t value = 0;
  for (int i = width; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// The MSG fields as the layout puts them: message, then wParam and lParam
// at the parameters' natural alignment; lParam is signed.
bool expectedMessage(const std::uint8_t* bytes, std::size_t size, MessageLayout layout,
                     KeyMessage* expected) {
  const bool x64 = layout == MessageLayout::kX64;
  const std::size_t paramWidth = x64 ? 8 : 4;
  if (size < (x64 ? 48u : 28u)) return false;
  expected->message = static_cast<UINT>(littleEndian(bytes + paramWidth, 4));
  expected->wParam = static_cast<WPARAM>(littleEndian(bytes + 2 * paramWidth, paramWidth));
  const std::uint64_t lParam = littleEndian(bytes + 3 * paramWidth, paramWidth);
  expected->lParam =
      x64 ? static_cast<LPARAM>(lParam) : static_cast<LPARAM>(static_cast<std::int32_t>(lParam));
  return true;
}

void deliverMessage(WindowIndex window, const std::uint8_t* bytes, std::size_t size) {
  for (MessageLayout layout : {MessageLayout::kX86, MessageLayout::kX64}) {
    KeyMessage decoded{};
    KeyMessage expected{};
    const bool ok = decodeNativeMessage(bytes, size, layout, &decoded);
    if (ok != expectedMessage(bytes, size, layout, &expected)) {
      fail("a message decoded from too few bytes, or not from enough");
    }
    if (ok && (decoded.message != expected.message || decoded.wParam != expected.wParam ||
               decoded.lParam != expected.lParam)) {
      fail("a message decoded from other bytes than its layout's");
    }
    // The same bytes as a key event's native data, from a runtime of that
    // layout: the library decodes them itself.
    fuzz_windows::deliverAwtEvent(window, bytes, size, layout, ok ? &expected : nullptr);
  }
}

void checkXKeycode(unsigned keycode) {
  const int code = keyCodeForXKeycode(keycode);
  // X keycodes are 8 to 255; the code is the XFree86 keycode minus 8.
  if (code < 0 || code > 247) fail("an X keycode's code outside 0..247");
  if (keycode > 255 && code != 0) fail("a code for no X keycode");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The components' registrations hear the AWT's key events.
  recording_java::enableAwt();
  // The map of a running server, as after a registration; without one the
  // map stays at its start (keycode - 8).
  if (Display* display = XOpenDisplay(nullptr)) {
    updateKeycodeMap(display);
    XCloseDisplay(display);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_windows::reset();
  WindowIndex window = kWindowA;
  std::size_t at = 0;
  while (at < size) {
    const int operation = data[at] & 3;
    ++at;
    if (operation == kXKeycode) {
      if (size - at < 4) break;
      checkXKeycode(static_cast<unsigned>(littleEndian(data + at, 4)));
      at += 4;
      continue;
    }
    if (at >= size) break;
    const std::uint8_t argument = data[at++];
    if (operation == kAwtLayout) {
      fuzz_windows::setLayout(static_cast<Layout>(argument % kLayoutCount));
    } else if (operation == kAwtWindow) {
      window = static_cast<WindowIndex>(argument % kWindowCount);
    } else {
      const std::size_t length = argument & 63;
      if (size - at < length) break;
      deliverMessage(window, data + at, length);
      at += length;
    }
  }
  return 0;
}
