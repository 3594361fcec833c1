// Two copies of the library in one process (two class loaders), each
// subclassing the same window on the window-level path, given back in either
// order: the window's chain of procedures stays whole, messages keep
// reaching the window's own procedure, and a copy that still stands in the
// chain stays loaded after it is freed.
#include <vector>

#include "fake_java_vm.h"
#include "key_messages.h"
#include "strokelink_fixture.h"

namespace {

using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;

constexpr KeyMessage kKeyADown = {WM_KEYDOWN, 'A', 0x1E, false};
constexpr KeyMessage kKeyAUp = {WM_KEYUP, 'A', 0x1E, false};

class TwoCopies : public StrokelinkTest {
 protected:
  // A message of the application's reaches the window's own procedure with
  // its arguments and result.
  static void expectMessageReachesTheWindow(TestWindow& window, WPARAM wParam) {
    window.takeReceived();
    EXPECT_EQ(SendMessageW(window.handle(), WM_APP + 4, wParam, -5),
              answerFor(WM_APP + 4, wParam, -5));
    EXPECT_EQ(window.receivedCount(WM_APP + 4), 1);
  }
};

// The second copy subclasses first, this one on top of it; the second gives
// the window back first. It stays in the chain passing on (this copy keeps
// reporting), stays loaded once freed, and passes on after this copy has
// given the window back too.
TEST_F(TwoCopies, GivenBackOutOfOrderTheChainStaysWhole) {
  TestWindow window;
  SecondCopy second;
  ASSERT_TRUE(second.loaded());
  second.registerWindow(window, newHandler("second"));
  registerWindow(window, newHandler("first"));
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("first", 30)});

  second.unregisterWindow(window);
  sendKey(window.handle(), kKeyAUp);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{released("first", 30)});
  EXPECT_EQ(window.receivedCount(WM_KEYUP), 0);
  expectMessageReachesTheWindow(window, 1);

  second.free();
  EXPECT_NE(GetModuleHandleW(SecondCopy::kSecondCopyName), nullptr)
      << "the chain still calls the second copy's procedure";
  expectMessageReachesTheWindow(window, 2);

  unregisterWindow(window);
  EXPECT_NE(window.currentProc(), window.originalProc());
  expectMessageReachesTheWindow(window, 3);
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN), 1);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
}

// Given back in the order they came: the window gets its own procedure
// back.
TEST_F(TwoCopies, GivenBackInOrderTheWindowIsAsItWas) {
  TestWindow window;
  SecondCopy second;
  ASSERT_TRUE(second.loaded());
  second.registerWindow(window, newHandler("second"));
  registerWindow(window, newHandler("first"));

  unregisterWindow(window);
  EXPECT_NE(window.currentProc(), window.originalProc());
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("second", 30)});

  second.unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  expectMessageReachesTheWindow(window, 1);
  sendKey(window.handle(), kKeyAUp);
  EXPECT_EQ(window.receivedCount(WM_KEYUP), 1);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
}

// The copy that passes on registers the window again: it takes its old place
// in the chain back (no loop through itself), reports once this copy is
// gone, and at last gives the window back whole.
TEST_F(TwoCopies, RegisteredAgainWhilePassingOnTakesItsPlaceBack) {
  TestWindow window;
  SecondCopy second;
  ASSERT_TRUE(second.loaded());
  second.registerWindow(window, newHandler("second"));
  registerWindow(window, newHandler("first"));
  second.unregisterWindow(window);
  second.registerWindow(window, newHandler("second again"));
  expectMessageReachesTheWindow(window, 1);
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("first", 30)});

  // "second again" never saw A's press: it gets it with the release.
  unregisterWindow(window);
  sendKey(window.handle(), kKeyAUp);
  EXPECT_EQ(takeNotifications(),
            (std::vector<Notification>{pressed("second again", 30), released("second again", 30)}));
  expectMessageReachesTheWindow(window, 2);

  second.unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  expectMessageReachesTheWindow(window, 3);
}

}  // namespace
