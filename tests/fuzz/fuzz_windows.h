// The registered windows that both fuzz targets deliver to, and the checks
// that every message must pass. A failed check prints what went wrong and
// aborts, which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "win32/native_message.h"
#include "win32/win32_api.h"

namespace fuzz_windows {

// The state every input starts from: each window's component registered
// once, for its own handler, through the library's registration (window B
// is an ANSI window, the others Unicode ones): with the VM's AWT enabled
// (recording_java::enableAwt) each hears the AWT's key events through its
// hook, else each subclasses its window. Every registration's key stream
// starts afresh, the US layout active. Whatever the previous input
// registered is unregistered first, and must have left no reference behind.
void reset();

void setLayout(fuzz_input::Layout layout);

// The library's registration and unregistration of the window's component.
void registerAgain(fuzz_input::WindowIndex window, int handlerChoice);
void unregisterFirstEntry(fuzz_input::WindowIndex window);

// A message on the window's own thread, through the filter's window
// procedure. Key messages of a window that reports its keys: 0 returned,
// nothing passed on to the component's procedure. Other messages (and key
// messages of a window whose registrations are gone): passed on once,
// unchanged, in the window's own character set, and the component's result
// returned; no notification but the releases of a focus loss.
void dispatchWindowMessage(fuzz_input::WindowIndex window, UINT message, WPARAM wParam,
                           LPARAM lParam);

// An AWT key event of the window's component carrying the bytes as its
// native message, from a runtime whose MSG has that layout, handed to the
// component's hook and so to the library's native method. Notifications
// only for a message the bytes hold (expected: decoded by the test, null
// for too few bytes) that is one of the four key messages, and only to the
// handler of the registration the hook names; the component's procedure
// never called.
void deliverAwtEvent(fuzz_input::WindowIndex window, const std::uint8_t* bytes, std::size_t size,
                     MessageLayout layout, const KeyMessage* expected);

}  // namespace fuzz_windows
