/*
 * Support for the AWT-level tests: names each key path for test output, tells the fake AWT whether
 * a component is displayable, and carries a posted key message from the window's loop into the
 * AWT's key event. postAndDeliver posts, waits for the loop to take a key message, checks it is
 * the one posted, and hands it to deliverToAwt, which finds the window by its handle.
 */
#include "awt_fixture.h"

void PrintTo(KeyPath path, std::ostream* out) { *out << nameOf(path); }

std::string nameOf(KeyPath path) {
  return path == KeyPath::kAwtEvents ? "AwtEvents" : "WindowMessages";
}

bool componentHasWindow(const void* componentData) {
  const auto* component = static_cast<const TestComponent*>(componentData);
  return component != nullptr && component->window != nullptr;
}

void AwtTest::SetUp() {
  StrokelinkTest::SetUp();
  ASSERT_TRUE(fake_awt::enable(componentHasWindow))
      << "the VM got its AWT after the library was refused its hook class: run the AWT tests "
         "in a process of their own";
}

std::string activeLayoutName() {
  char name[KL_NAMELENGTH] = {};
  return GetKeyboardLayoutNameA(name) ? name : "";
}

void registerOn(KeyPath path, TestWindow& window, jobject handler) {
  // Refusing the hook before registering sends the library down the subclass path for this
  // component only.
  if (path == KeyPath::kWindowMessages) fake_awt::refuseHookFor(window.component());
  registerWindow(window, handler);
}

bool deliverToAwt(MessageLoopThread& loop, const MSG& message) {
  TestWindow* window = loop.windowOf(message.hwnd);
  if (window == nullptr) return false;
  // Any message other than WM_KEYDOWN or WM_SYSKEYDOWN goes to the AWT as a key release.
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  return fake_awt::dispatchKeyEvent(window->component(),
                                    down ? fake_awt::kKeyPressed : fake_awt::kKeyReleased, &message,
                                    sizeof message);
}

std::string postAndDeliver(MessageLoopThread& loop, TestWindow& window, UINT message, WPARAM vk,
                           LPARAM lParam) {
  if (!PostMessageW(window.handle(), message, vk, lParam)) return "PostMessage failed";
  MSG taken;
  if (!loop.nextKeyMessage(&taken)) return "the window's loop took no key message";
  if (taken.hwnd != window.handle() || taken.message != message || taken.wParam != vk ||
      taken.lParam != lParam) {
    return "the loop took another key message than the one posted";
  }
  // Whether a hook took the event goes unchecked: success means only that the loop took the posted
  // message.
  deliverToAwt(loop, taken);
  return "";
}

int takeKeyMessagesReceived(TestWindow& window) {
  int count = 0;
  for (const ReceivedMessage& received : window.takeReceived()) {
    count += isKeyMessage(received.message) ? 1 : 0;
  }
  return count;
}
