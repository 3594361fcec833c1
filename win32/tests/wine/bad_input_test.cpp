// Bad input at the Java boundary of the real strokelink.dll: a null
// component, unregistering twice, a handler class without
// "notifyKeyPressed". Each ends as the README's "Bad input" list says, with
// no reference, drawing surface or lock left behind (the fixture checks).
// A full table and a null handler are covered with the other registration
// tests.
#include <vector>

#include "fake_java_vm.h"
#include "key_messages.h"
#include "strokelink_fixture.h"

namespace {

using fake_java::globallyReferencedHandlers;
using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;
using Names = std::vector<std::string>;

constexpr KeyMessage kKeyADown = {WM_KEYDOWN, 'A', 0x1E, false};
constexpr KeyMessage kKeyAUp = {WM_KEYUP, 'A', 0x1E, false};

class BadInput : public StrokelinkTest {};

// JAWT is never handed a null component: what it would do with one is its
// own business (it may take null for a component), so the library refuses
// it first.
TEST_F(BadInput, NullComponentIsRefusedBeforeJawtIsAsked) {
  strokelink().registerKeyEventHandler(fake_java::env(), nullptr, nullptr, newHandler("handler"));
  EXPECT_EQ(jawtCallsSinceClear(), std::vector<JawtCall>{});
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
  strokelink().unregisterKeyEventHandler(fake_java::env(), nullptr, nullptr, nullptr);
  EXPECT_EQ(jawtCallsSinceClear(), std::vector<JawtCall>{});
}

TEST_F(BadInput, UnregisteringTwiceChangesNothingTheSecondTime) {
  TestWindow window;
  TestWindow other;
  registerWindow(window, newHandler("handler"));
  registerWindow(other, newHandler("other"));
  unregisterWindow(window);
  const WNDPROC afterFirst = window.currentProc();

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), afterFirst);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{"other"});
  sendKey(window.handle(), kKeyADown);
  sendKey(other.handle(), kKeyADown);
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN), 1);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("other", 30)});

  unregisterWindow(other);
}

TEST_F(BadInput, HandlerWithoutNotifyKeyPressedGetsOnlyReleases) {
  TestWindow window;
  registerWindow(window, newHandler("release only", false));

  for (int stroke = 0; stroke < 2; ++stroke) {
    EXPECT_EQ(sendKey(window.handle(), kKeyADown), 0);
    EXPECT_FALSE(fake_java::exceptionPendingOnThisThread());
    EXPECT_EQ(sendKey(window.handle(), kKeyAUp), 0);
  }
  EXPECT_EQ(takeNotifications(), (std::vector<Notification>{released("release only", 30),
                                                            released("release only", 30)}));
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN) + window.receivedCount(WM_KEYUP), 0);

  unregisterWindow(window);
}

}  // namespace
