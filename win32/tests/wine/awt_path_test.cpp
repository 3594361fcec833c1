// The AWT-level path beside the window subclass: each key reported once,
// whichever path a registration takes, the window subclassed on the
// window-level path only, and nothing of the AWT's left behind once
// unregistered.
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "key_messages.h"
#include "registrations.h"

namespace {

using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;
using Names = std::vector<std::string>;

class AwtPath : public AwtTest {
 protected:
  // Posts the key to the window and hands it on to the AWT.
  void post(MessageLoopThread& loop, TestWindow& window, const KeyMessage& key) {
    ASSERT_EQ(postAndDeliver(loop, window, key.message, key.vk, keyLParam(key)), "");
  }
};

constexpr KeyMessage kCtrlDown = {WM_KEYDOWN, VK_CONTROL, 0x1D, false};
constexpr KeyMessage kCtrlUp = {WM_KEYUP, VK_CONTROL, 0x1D, false};
constexpr KeyMessage kADown = {WM_KEYDOWN, 'A', 0x1E, false};
constexpr KeyMessage kAUp = {WM_KEYUP, 'A', 0x1E, false};
constexpr KeyMessage kCDown = {WM_KEYDOWN, 'C', 0x2E, false};
constexpr KeyMessage kCUp = {WM_KEYUP, 'C', 0x2E, false};
constexpr KeyMessage kRightAltDown = {WM_SYSKEYDOWN, VK_MENU, 0x38, true};
constexpr KeyMessage kRightAltUp = {WM_SYSKEYUP, VK_MENU, 0x38, true};
constexpr KeyMessage kAltGrAltDown = {WM_KEYDOWN, VK_MENU, 0x38, true};
constexpr KeyMessage kAltGrCtrlUp = {WM_SYSKEYUP, VK_CONTROL, 0x1D, false};
constexpr KeyMessage kAltGrAltUp = {WM_KEYUP, VK_MENU, 0x38, true};

// With the hook installed the window is not subclassed: its key messages
// reach it untouched, and the AWT's key events report them.
TEST_F(AwtPath, EachKeyIsReportedOnceAndTheWindowIsNotSubclassed) {
  MessageLoopThread loop(1);
  TestWindow& window = loop.window(0);
  Registrations registered;
  registered.add(KeyPath::kAwtEvents, window, newHandler("h"));
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(fake_awt::attachedHooks(), 1);

  for (const KeyMessage& key : {kCtrlDown, kCDown, kCUp, kCtrlUp, kRightAltDown, kRightAltUp}) {
    post(loop, window, key);
  }
  EXPECT_EQ(takeNotifications(),
            (std::vector<Notification>{pressed("h", 29), pressed("h", 46), released("h", 46),
                                       released("h", 29), pressed("h", 105), released("h", 105)}));
  EXPECT_EQ(takeKeyMessagesReceived(window), 6);
}

// One process, both paths: a component whose hook the AWT refused is
// reported by its subclassed window, the other by the AWT's key events.
TEST_F(AwtPath, SubclassedAndHookedRegistrationsEachReportTheirOwnKeysOnce) {
  MessageLoopThread loop(2);
  TestWindow& subclassed = loop.window(0);
  TestWindow& hooked = loop.window(1);
  Registrations registered;
  registered.add(KeyPath::kWindowMessages, subclassed, newHandler("S"));
  registered.add(KeyPath::kAwtEvents, hooked, newHandler("H"));
  EXPECT_EQ(fake_awt::attachedHooks(), 1);
  EXPECT_NE(subclassed.currentProc(), subclassed.originalProc());
  EXPECT_EQ(hooked.currentProc(), hooked.originalProc());

  post(loop, subclassed, kADown);
  post(loop, hooked, kADown);
  post(loop, subclassed, kAUp);
  post(loop, hooked, kCDown);
  post(loop, hooked, kCUp);
  post(loop, hooked, kAUp);
  EXPECT_EQ(takeNotifications(),
            (std::vector<Notification>{pressed("S", 30), pressed("H", 30), released("S", 30),
                                       pressed("H", 46), released("H", 46), released("H", 30)}));
  // The subclass takes the keys of the window it reports.
  EXPECT_EQ(takeKeyMessagesReceived(subclassed), 0);
  EXPECT_EQ(takeKeyMessagesReceived(hooked), 4);
}

// The AWT's focus loss releases what the handler saw pressed, once: the
// real releases that follow are not reported again.
TEST_F(AwtPath, FocusLossReleasesHeldKeysOnce) {
  MessageLoopThread loop(1);
  TestWindow& window = loop.window(0);
  Registrations registered;
  registered.add(KeyPath::kAwtEvents, window, newHandler("h"));
  // A, then AltGr (Ctrl and right Alt), as the window's own focus loss
  // test has them.
  for (const KeyMessage& key : {kADown, kCtrlDown, kAltGrAltDown}) post(loop, window, key);
  EXPECT_EQ(takeNotifications(), (std::vector<Notification>{pressed("h", 30), pressed("h", 105)}));

  EXPECT_TRUE(fake_awt::dispatchFocusLost(window.component()));
  EXPECT_EQ(takeNotifications(),
            (std::vector<Notification>{released("h", 30), released("h", 105)}));
  for (const KeyMessage& key : {kAltGrCtrlUp, kAltGrAltUp, kAUp}) post(loop, window, key);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});

  post(loop, window, kCDown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("h", 46)});
  post(loop, window, kCUp);
}

TEST_F(AwtPath, UnregistrationRemovesTheHookAndGivesTheWindowBack) {
  MessageLoopThread loop(1);
  TestWindow& window = loop.window(0);
  registerOn(KeyPath::kAwtEvents, window, newHandler("h"));
  EXPECT_EQ(fake_awt::attachedHooks(), 1);
  EXPECT_TRUE(fake_awt::toolkitListenerInstalled());
  // The component keeps the hook and the hook the handler: the library
  // holds all three weakly, and nothing globally.
  EXPECT_EQ(fake_java::weaklyReferencedObjects(),
            (Names{"AwtKeyHook of component", "component", "h", fake_awt::kHookClassName}));
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{});

  unregisterWindow(window);
  EXPECT_EQ(fake_awt::attachedHooks(), 0);
  EXPECT_FALSE(fake_awt::toolkitListenerInstalled());
  EXPECT_EQ(fake_java::weaklyReferencedObjects(), Names{fake_awt::kHookClassName});
  EXPECT_EQ(window.currentProc(), window.originalProc());

  // The AWT no longer calls the library for the component's keys.
  ASSERT_TRUE(PostMessageW(window.handle(), kADown.message, kADown.vk, keyLParam(kADown)));
  MSG taken;
  ASSERT_TRUE(loop.nextKeyMessage(&taken));
  EXPECT_FALSE(deliverToAwt(loop, taken));
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
  EXPECT_EQ(takeKeyMessagesReceived(window), 1);
}

}  // namespace
