/*
 * Drives the library's keystroke filter over a fixed set of host windows, one per recording-VM
 * component, and checks what each message causes. reset unregisters whatever the previous input
 * left, checks the global reference count, and registers every component anew, either through an
 * AWT hook or by subclassing its window. dispatchWindowMessage sends one message straight to
 * keyWindowProc, and deliverAwtEvent sends one AWT key event through the component's hook. Each
 * first takes the expected handler and key stream, clears the recorded notifications, and then
 * compares what the recording VM and componentProc saw. A failed check goes to fail, which prints
 * the recorded notifications and aborts.
 */
#include "fuzz_windows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/key_delivery.h"
#include "common/registration.h"
#include "recording_java_vm.h"
#include "win32/host/host_window_lookup.h"
#include "win32/host/win32_host.h"
#include "win32/subclass.h"

namespace fuzz_windows {
namespace {

using fuzz_input::kWindowCount;
using recording_java::HandlerId;

// Indexed by fuzz_input::Layout and handed to setKeyboardLayoutName as the active layout. The last
// entry is null, so setLayout can also pass no name at all.
constexpr const char* kLayoutNames[fuzz_input::kLayoutCount] = {"00000409", "0000040C", "E0010411",
                                                                nullptr};

// Static storage keeps each window at one address for the whole run. This matters because idOf
// uses that address as the window's id, and the components are given these pointers only once.
HostWindow windows[kWindowCount];
static_assert(kWindowCount == recording_java::kComponentCount, "a component per window");

// What the components' own procedure was last given.
struct ComponentCall {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Counts componentProc calls since the last dispatch cleared it. The checks require exactly one
// call for a passed-on message, and none for a swallowed key message or an AWT event.
int componentCalls;
ComponentCall lastComponentCall;

// Unsigned arithmetic: any message, wParam and lParam give a result.
LRESULT componentResult(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mixes all three parameters, so dispatchWindowMessage can tell that keyWindowProc returned the
  // procedure's own value. Unsigned 64-bit arithmetic wraps instead of overflowing, and a negative
  // lParam converts modulo 2^64. Example: message 0x100, wParam 0x41, lParam 1 gives 256*31 + 65*7
  // + 1 + 1 = 8393.
  return static_cast<LRESULT>(std::uint64_t{message} * 31 + std::uint64_t{wParam} * 7 +
                              static_cast<std::uint64_t>(lParam) + 1);
}

// Installed by reset as every window's own procedure. It records the call so that a changed
// window, message or parameter can be detected.
LRESULT CALLBACK componentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++componentCalls;
  lastComponentCall = {window, message, wParam, lParam};
  return componentResult(message, wParam, lParam);
}

// Prints at most kMaxRecordedCalls notifications even when more were counted, because the
// recording keeps only that many. It then aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, fuzz_input::WindowIndex window, UINT message) {
  std::fprintf(stderr, "fuzz check failed: %s (window %d, message 0x%x)\n", what,
               static_cast<int>(window), message);
  const int count = recording_java::callCount();
  for (int i = 0; i < count && i < recording_java::kMaxRecordedCalls; ++i) {
    const recording_java::Call& call = recording_java::call(i);
    std::fprintf(stderr, "  notification %d: %s %d to handler %d\n", i + 1,
                 call.pressed ? "press" : "release", call.code, static_cast<int>(call.handler));
  }
  std::abort();
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

// A choice at or above kHandlerCount gives a null handler. reset relies on this to register a
// component with no handler by passing kHandlerCount.
jobject handlerOfChoice(int choice) {
  return choice < recording_java::kHandlerCount
             ? recording_java::handler(static_cast<HandlerId>(choice))
             : nullptr;
}

// A window's id is the address of its HostWindow, so ids differ between windows and stay the same
// across inputs.
NativeWindowId idOf(HostWindow& window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(&window));
}

// The handler that the window's notifications must go to, its first
// registration's (null: none), and whether the window reports its keys.
struct Expected {
  jobject handler;
  bool keysFromWindow;
  RegistrationId registration;
};

// A zero serial means the window has no registration, so neither a handler nor keys are expected.
// Otherwise the handler is read from the registration table while a TableGuard is held.
Expected expectedFor(HostWindow& window) {
  const WindowRegistration hooked = registrationOfWindow(idOf(window));
  if (hooked.id.serial == 0) return {nullptr, false, hooked.id};
  TableGuard guard;
  return {registrationAt(hooked.id.slot).handler, hooked.keysFromWindow, hooked.id};
}

bool isFocusLoss(UINT message) { return message == WM_KILLFOCUS; }

// The registration's key stream as it is now (zero when there is none).
KeyStream streamOf(RegistrationId id) {
  TableGuard guard;
  const Registration* registration = registrationFor(id);
  return registration != nullptr ? registration->stream : KeyStream{};
}

// Every notification of one message goes to the window's handler (a
// held-back Ctrl press included: it goes out with the registration's next
// key message), with a code in 0..255. At most two per message,
// but for one case: a held-back Ctrl press goes out first, and the message
// itself makes a press and a release (the single-message key of Japanese
// layouts). before is the stream's state before the message.
void checkNotifications(fuzz_input::WindowIndex window, UINT message, jobject handler,
                        const KeyStream& before) {
  const int count = recording_java::callCount();
  // Three notifications are accepted only in the held-back Ctrl case checked next; four or more
  // always fail.
  if (count > 3) fail("more than three notifications for one message", window, message);
  if (count == 3) {
    const recording_java::Call& ctrl = recording_java::call(0);
    const recording_java::Call& press = recording_java::call(1);
    const recording_java::Call& release = recording_java::call(2);
    // The first of three must be a press of the very Ctrl code that the stream held back before
    // this message arrived.
    if (!before.pendingCtrl || !ctrl.pressed || ctrl.code != before.pendingCtrlCode) {
      fail("three notifications for one message, the first not the held-back Ctrl", window,
           message);
    }
    // The other two must be a press and a release of one and the same code.
    if (!press.pressed || release.pressed || press.code != release.code) {
      fail("three notifications for one message, not a Ctrl, a press and its release", window,
           message);
    }
  }
  // The null-handler check sits inside the loop, so a window without a handler passes as long as
  // it produced no notification.
  for (int i = 0; i < count; ++i) {
    const recording_java::Call& call = recording_java::call(i);
    if (handler == nullptr) fail("a notification for a window without a handler", window, message);
    if (static_cast<int>(call.handler) != recording_java::handlerIdOf(handler)) {
      fail("a notification to another window's handler", window, message);
    }
    if (call.code < 0 || call.code > 255) fail("a code outside 0..255", window, message);
  }
  // Every message must leave no exception pending, and must delete every local reference the
  // library made, even when the throwing handler ran.
  if (recording_java::exceptionPending()) fail("an exception left pending", window, message);
  if (recording_java::liveLocalReferences() != 0) fail("local references left", window, message);
}

// Unregisters whatever the previous input left registered.
void unregisterAll(JNIEnv* env) {
  for (int i = 0; i < kWindowCount; ++i) {
    // A component may hold several registrations after registerAgain, so unregistering repeats
    // until firstSlotOfComponent reports none left.
    while (firstSlotOfComponent(env, recording_java::component(i)) >= 0) {
      unregisterComponent(env, recording_java::component(i));
    }
  }
}

// Hands each component the HostWindow at its own index. reset does this only on its first call.
void giveComponentsTheirWindows(JNIEnv* env) {
  for (int i = 0; i < kWindowCount; ++i) {
    hostWin32::setComponentWindow(env, recording_java::component(i), &windows[i]);
  }
}

}  // namespace

void reset() {
  JNIEnv* env = recording_java::env();
  // The static initializer runs giveComponentsTheirWindows on the first call only. The comma
  // expression yields true so that the call can serve as a bool initializer.
  static const bool componentsHaveWindows = (giveComponentsTheirWindows(env), true);
  (void)componentsHaveWindows;
  unregisterAll(env);
  // Nothing but the stand-in's weak references to the components, and the
  // library's to its hook class, is left.
  const int held = kWindowCount + (recording_java::hookClassHeld() ? 1 : 0);
  // Runs before the new registrations add their own references. Any count above the components'
  // weak references plus the hook class means an earlier registration left one behind.
  if (recording_java::liveGlobalReferences() != held) {
    fail("references left behind by the registrations", fuzz_input::kWindowA, 0);
  }
  // Every input starts from the US layout, whatever layout the previous input chose.
  hostWin32::setKeyboardLayoutName(kLayoutNames[fuzz_input::kUs]);
  // Entry i is window i's handler choice. kHandlerCount gives that window a null handler through
  // handlerOfChoice.
  const HandlerId own[kWindowCount] = {recording_java::kHandlerA, recording_java::kHandlerB,
                                       recording_java::kHandlerCount, recording_java::kReleaseOnly,
                                       recording_java::kThrowing};
  for (int i = 0; i < kWindowCount; ++i) {
    // Only window B is ANSI, so the character-set check in dispatchWindowMessage covers both entry
    // points.
    const bool unicode = i != fuzz_input::kWindowB;
    // The window is rebuilt, clearing its counters and procedure, before componentProc is set as
    // its own procedure and the registration sees it.
    windows[i] = HostWindow{};
    windows[i].unicode = unicode;
    windows[i].proc = componentProc;
    registerComponent(env, recording_java::component(i), handlerOfChoice(own[i]));
    const auto window = static_cast<fuzz_input::WindowIndex>(i);
    jint slot;
    jlong serial;
    // With the AWT enabled, a registration must get a hook and leave the window procedure
    // untouched. Without it, the registration must replace componentProc with keyWindowProc.
    if (recording_java::awtEnabled()) {
      if (!recording_java::firstHookOf(i, &slot, &serial))
        fail("a registration got no hook", window, 0);
      if (windows[i].proc != componentProc) fail("a hooked registration subclassed", window, 0);
    } else if (windows[i].proc != keyWindowProc) {
      fail("a registration did not subclass its window", window, 0);
    }
  }
}

void setLayout(fuzz_input::Layout layout) {
  hostWin32::setKeyboardLayoutName(kLayoutNames[layout]);
}

// The choice goes through handlerOfChoice, so an out-of-range choice registers a null handler.
void registerAgain(fuzz_input::WindowIndex window, int handlerChoice) {
  registerComponent(recording_java::env(), recording_java::component(window),
                    handlerOfChoice(handlerChoice));
}

void unregisterFirstEntry(fuzz_input::WindowIndex window) {
  unregisterComponent(recording_java::env(), recording_java::component(window));
}

void dispatchWindowMessage(fuzz_input::WindowIndex window, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  HostWindow& host = windows[window];
  // Taken before dispatch, so every check compares against the registration and stream the message
  // arrived to.
  const Expected expected = expectedFor(host);
  recording_java::clearCalls();
  componentCalls = 0;
  // These counter snapshots let the character-set check see exactly which entry point the
  // procedure was called through.
  const int ansiCalls = host.ansiCalls;
  const int unicodeCalls = host.unicodeCalls;
  const KeyStream before = streamOf(expected.registration);
  // Sent to the filter's procedure even after the last unregistration: a
  // message may be on its way in while the subclass is taken away.
  const LRESULT result = keyWindowProc(&host, message, wParam, lParam);
  // A key message of a window that reports its keys is swallowed. It must return 0, call no
  // procedure, and produce only valid notifications.
  if (isKeyMessage(message) && expected.keysFromWindow) {
    if (result != 0) fail("a key message's result is not 0", window, message);
    if (componentCalls != 0 || host.ansiCalls != ansiCalls || host.unicodeCalls != unicodeCalls) {
      fail("a key message reached the previous procedure", window, message);
    }
    checkNotifications(window, message, expected.handler, before);
    return;
  }
  if (isFocusLoss(message) && expected.keysFromWindow) {
    // Only releases, each code once, to the window's handler.
    for (int i = 0; i < recording_java::callCount() && i < recording_java::kMaxRecordedCalls; ++i) {
      const recording_java::Call& call = recording_java::call(i);
      if (call.pressed) fail("a press at a focus loss", window, message);
      if (static_cast<int>(call.handler) != recording_java::handlerIdOf(expected.handler)) {
        fail("a focus loss released another window's keys", window, message);
      }
      for (int j = 0; j < i; ++j) {
        if (recording_java::call(j).code == call.code)
          fail("a key released twice", window, message);
      }
    }
  } else if (recording_java::callCount() != 0) {
    fail("a notification for another message", window, message);
  }
  if (recording_java::exceptionPending()) fail("an exception left pending", window, message);
  // Every message that is not swallowed must reach componentProc exactly once, with its parameters
  // as sent.
  if (componentCalls != 1)
    fail("another message did not reach the procedure once", window, message);
  const ComponentCall& call = lastComponentCall;
  if (call.window != &host || call.message != message || call.wParam != wParam ||
      call.lParam != lParam) {
    fail("another message reached the procedure changed", window, message);
  }
  if (result != componentResult(message, wParam, lParam)) {
    fail("the procedure's result was not returned", window, message);
  }
  // Exactly one of the two counters must have risen by one, and it must be the one matching the
  // window's character set.
  const bool unicodeCall = host.unicodeCalls == unicodeCalls + 1 && host.ansiCalls == ansiCalls;
  const bool ansiCall = host.ansiCalls == ansiCalls + 1 && host.unicodeCalls == unicodeCalls;
  if (host.unicode ? !unicodeCall : !ansiCall) {
    fail("another message went through the other character set", window, message);
  }
}

void deliverAwtEvent(fuzz_input::WindowIndex window, const std::uint8_t* bytes, std::size_t size,
                     MessageLayout layout, const KeyMessage* expected) {
  // The registration the component's hook names, and its handler.
  jint slot;
  jlong serial;
  // The handler comes from the registration named by the component's lowest-slot attached hook. It
  // stays null when there is no hook or that registration no longer exists.
  const bool hooked = recording_java::firstHookOf(window, &slot, &serial);
  const RegistrationId registration{slot, static_cast<RegistrationSerial>(serial)};
  jobject handler = nullptr;
  if (hooked) {
    TableGuard guard;
    if (const Registration* found = registrationFor(registration)) handler = found->handler;
  }
  // When nothing was decoded, message stays 0, so the event is sent as a release and
  // checkNotifications receives message 0.
  const UINT message = expected != nullptr ? expected->message : 0;
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  recording_java::clearCalls();
  componentCalls = 0;
  const KeyStream before = hooked ? streamOf(registration) : KeyStream{};
  // Matches the runtime's word size to the MSG layout the bytes were built for.
  hostWin32::setRuntimeIs64Bit(layout == MessageLayout::kX64);
  recording_java::dispatchKeyEvent(
      window, down ? recording_java::kKeyPressed : recording_java::kKeyReleased, bytes,
      static_cast<int>(size));
  if (componentCalls != 0) fail("the AWT path called a window procedure", window, message);
  // Bytes too short to decode, or bytes decoding to a message other than the four key messages,
  // must produce no notification.
  if ((expected == nullptr || !isKeyMessage(message)) && recording_java::callCount() != 0) {
    fail("a notification for no key message", window, message);
  }
  checkNotifications(window, message, handler, before);
}

}  // namespace fuzz_windows
