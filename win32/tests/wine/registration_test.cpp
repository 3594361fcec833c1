// Registration and unregistration through the real strokelink.dll: the
// window procedure swap, the handler's global reference, the JAWT calls,
// and what happens to key and other messages in between.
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

const std::vector<JawtCall> kLookupOpenedAndClosed = {
    JawtCall::kGetAwt,
    JawtCall::kGetDrawingSurface,
    JawtCall::kLock,
    JawtCall::kGetDrawingSurfaceInfo,
    JawtCall::kFreeDrawingSurfaceInfo,
    JawtCall::kUnlock,
    JawtCall::kFreeDrawingSurface,
};

// Scan code 0x1E is reported to the handler as code 30, the decimal of the same value.
constexpr KeyMessage kKeyADown = {WM_KEYDOWN, 'A', 0x1E, false};
constexpr KeyMessage kKeyAUp = {WM_KEYUP, 'A', 0x1E, false};

class Registration : public StrokelinkTest {};

TEST_F(Registration, UnregistrationRestoresTheProcedureAndDeletesTheReference) {
  TestWindow window;
  jobject handler = newHandler("handler");

  registerWindow(window, handler);
  EXPECT_NE(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{"handler"});
  // Even a successful lookup releases everything it acquired before registration returns.
  EXPECT_EQ(jawtCallsSinceClear(), kLookupOpenedAndClosed);
  EXPECT_EQ(standInJawtLog().lastRequestedVersion, 0x00010003);

  // Unregistration is by component: it needs no lookup.
  standInJawtClearLog();
  unregisterWindow(window, handler);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
  EXPECT_EQ(jawtCallsSinceClear(), std::vector<JawtCall>{});
}

TEST_F(Registration, OtherMessagesReachTheOriginalProcedureWithArgumentsAndResult) {
  TestWindow window;
  registerWindow(window, newHandler("handler"));

  // A negative lParam checks that the value reaches the original procedure, and its result comes
  // back, with the sign intact.
  const LPARAM negative = -12345;
  EXPECT_EQ(SendMessageW(window.handle(), WM_APP + 7, 0xBEEF, negative),
            answerFor(WM_APP + 7, 0xBEEF, negative));
  // WM_CHAR is not one of the key messages, so the installed procedure passes it on instead of
  // consuming it.
  SendMessageW(window.handle(), WM_CHAR, 'x', 0x001E0001);
  const std::vector<ReceivedMessage> received = window.takeReceived();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, UINT{WM_APP + 7});
  EXPECT_EQ(received[0].wParam, WPARAM{0xBEEF});
  EXPECT_EQ(received[0].lParam, negative);
  EXPECT_EQ(received[1].message, UINT{WM_CHAR});
  EXPECT_EQ(received[1].wParam, WPARAM{'x'});
  EXPECT_EQ(received[1].lParam, LPARAM{0x001E0001});
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});

  unregisterWindow(window);
}

TEST_F(Registration, KeyMessagesReachTheOriginalProcedureAgainAfterUnregistration) {
  TestWindow window;
  registerWindow(window, newHandler("handler"));
  unregisterWindow(window);

  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN), 1);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
}

// Unregistration goes by the component alone: the handler object passed to it is not compared with
// the one registered.
TEST_F(Registration, UnregistrationWithAnotherHandlerObjectStillUnregisters) {
  TestWindow window;
  registerWindow(window, newHandler("registered"));
  unregisterWindow(window, newHandler("another"));

  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
}

// With a null handler the window is still subclassed and its key messages are still consumed, but
// no one is notified.
TEST_F(Registration, NullHandlerConsumesKeyMessagesAndNotifiesNothing) {
  TestWindow window;
  registerWindow(window, nullptr);
  EXPECT_NE(window.currentProc(), window.originalProc());

  EXPECT_EQ(sendKey(window.handle(), kKeyADown), 0);
  EXPECT_EQ(sendKey(window.handle(), kKeyAUp), 0);
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN) + window.receivedCount(WM_KEYUP), 0);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
}

TEST_F(Registration, UnregisteringAWindowNeverRegisteredChangesNothing) {
  TestWindow registered;
  TestWindow never;
  registerWindow(registered, newHandler("handler"));
  standInJawtClearLog();

  // The registered window's reference and notifications are checked afterwards, so an
  // unregistration that wrongly removed some other entry would also fail the test.
  unregisterWindow(never);
  EXPECT_EQ(jawtCallsSinceClear(), std::vector<JawtCall>{});
  EXPECT_EQ(never.currentProc(), never.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{"handler"});
  sendKey(registered.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), (std::vector<Notification>{pressed("handler", 30)}));

  unregisterWindow(registered);
}

TEST_F(Registration, AWindowDestroyedSinceTheLookupIsNotRegistered) {
  TestWindow window;
  // The lookup still yields the handle, but it now names a destroyed window, so registration must
  // keep neither the procedure swap nor the reference.
  DestroyWindow(window.handle());

  registerWindow(window, newHandler("handler"));
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
}

TEST_F(Registration, NoVirtualMachineEndsRegistrationBeforeTheLookup) {
  TestWindow window;
  // With GetJavaVM failing, the count of zero shows that registration stops before making any JAWT
  // call.
  fake_java::failGetJavaVM(true);
  registerWindow(window, newHandler("handler"));

  EXPECT_EQ(standInJawtLog().count, 0);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
}

// Destroyed while registered: the window is given back at its last message,
// before its own procedure sees it, and its registration reports nothing
// more; unregistering it afterwards is harmless.
TEST_F(Registration, ADestroyedWindowIsGivenBackAtItsLastMessage) {
  TestWindow window;
  registerWindow(window, newHandler("handler"));
  // Clears what creation and registration delivered, so the messages taken below are only those
  // caused by the destruction.
  window.takeReceived();
  DestroyWindow(window.handle());

  const std::vector<ReceivedMessage> received = window.takeReceived();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().message, UINT{WM_NCDESTROY});
  // procNow records the procedure installed when the message arrived; equal to the original, it
  // shows the swap was undone before WM_NCDESTROY reached the window's own procedure.
  EXPECT_EQ(received.back().procNow, window.originalProc());
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
  unregisterWindow(window);
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
}

// Without the AWT hook (this VM has no AWT) a registration needs the
// component's window now: one made before the window exists keeps nothing,
// and the window, once there, is not hooked.
TEST_F(Registration, WithoutTheHookAComponentWithoutWindowIsNotRegistered) {
  TestWindow window;
  // kNoWindow makes the lookup succeed up to the surface info but find no window in it, which
  // stands for a component not yet realized.
  standInJawtFailAt(JawtFailure::kNoWindow);
  registerWindow(window, newHandler("handler"));
  standInJawtFailAt(JawtFailure::kNone);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
}

// A focus loss releases the keys the handler saw pressed, once; their real
// releases are not reported again; the window's own procedure still gets
// WM_KILLFOCUS.
TEST_F(Registration, FocusLossReleasesHeldKeysOnce) {
  TestWindow window;
  registerWindow(window, newHandler("h"));
  sendKey(window.handle(), kKeyADown);
  // Per the AltGr sequence below, a left Ctrl press followed by an extended Alt press reports one
  // press of 105, not 29 then 105. So the held keys are A (30) and AltGr (105).
  sendKey(window.handle(), {WM_KEYDOWN, VK_CONTROL, 0x1D, false});
  sendKey(window.handle(), {WM_KEYDOWN, VK_MENU, 0x38, true});
  SendMessageW(window.handle(), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(window.receivedCount(WM_KILLFOCUS), 1);
  // The focus loss releases them in the order they were pressed, right after the two presses.
  EXPECT_EQ(takeNotifications(),
            (std::vector<Notification>{pressed("h", 30), pressed("h", 105), released("h", 30),
                                       released("h", 105)}));
  // The real releases arrive after the focus loss; since their keys were already reported
  // released, they produce no notifications.
  sendKey(window.handle(), {WM_SYSKEYUP, VK_CONTROL, 0x1D, false});
  sendKey(window.handle(), {WM_KEYUP, VK_MENU, 0x38, true});
  sendKey(window.handle(), kKeyAUp);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});

  unregisterWindow(window);
}

// Spot checks of the keystroke filter through the installed procedure:
// every key message is consumed (result 0, never seen by the window's own
// procedure) and becomes the notifications listed.
struct KeySequence {
  const char* name;
  std::vector<KeyMessage> messages;
  std::vector<Notification> notifications;
};

// Lets gtest print a failing case by its name.
void PrintTo(const KeySequence& sequence, std::ostream* out) { *out << sequence.name; }

class KeySequences : public StrokelinkTest, public testing::WithParamInterface<KeySequence> {};

TEST_P(KeySequences, AreConsumedAndNotified) {
  TestWindow window;
  registerWindow(window, newHandler("h"));

  for (const KeyMessage& key : GetParam().messages) {
    EXPECT_EQ(sendKey(window.handle(), key), 0);
  }
  EXPECT_EQ(takeNotifications(), GetParam().notifications);
  // All four key messages are counted, because the sequences use WM_SYSKEYDOWN and WM_SYSKEYUP as
  // well as the plain ones.
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN) + window.receivedCount(WM_KEYUP) +
                window.receivedCount(WM_SYSKEYDOWN) + window.receivedCount(WM_SYSKEYUP),
            0);

  unregisterWindow(window);
}

// The non-extended keys report their scan code in decimal: 0x1D is 29, 0x2E is 46 and 0x38 is 56.
// Extended keys and AltGr get their own codes: right Ctrl 101, keypad Enter 100, extended Delete
// 99, Pause 102, AltGr 105. In AltGr the left Ctrl press is held back and then dropped, so the
// four messages give a single press and release of 105.
INSTANTIATE_TEST_SUITE_P(
    Registered, KeySequences,
    testing::Values(
        KeySequence{"CtrlC",
                    {{WM_KEYDOWN, VK_CONTROL, 0x1D, false},
                     {WM_KEYDOWN, 'C', 0x2E, false},
                     {WM_KEYUP, 'C', 0x2E, false},
                     {WM_KEYUP, VK_CONTROL, 0x1D, false}},
                    {pressed("h", 29), pressed("h", 46), released("h", 46), released("h", 29)}},
        KeySequence{"AltGr",
                    {{WM_KEYDOWN, VK_CONTROL, 0x1D, false},
                     {WM_KEYDOWN, VK_MENU, 0x38, true},
                     {WM_SYSKEYUP, VK_CONTROL, 0x1D, false},
                     {WM_KEYUP, VK_MENU, 0x38, true}},
                    {pressed("h", 105), released("h", 105)}},
        KeySequence{"RightCtrl",
                    {{WM_KEYDOWN, VK_CONTROL, 0x1D, true}, {WM_KEYUP, VK_CONTROL, 0x1D, true}},
                    {pressed("h", 101), released("h", 101)}},
        KeySequence{"LeftAltAsSystemKey",
                    {{WM_SYSKEYDOWN, VK_MENU, 0x38, false}, {WM_SYSKEYUP, VK_MENU, 0x38, false}},
                    {pressed("h", 56), released("h", 56)}},
        KeySequence{"KeypadEnterAndDelete",
                    {{WM_KEYDOWN, VK_RETURN, 0x1C, true},
                     {WM_KEYUP, VK_RETURN, 0x1C, true},
                     {WM_KEYDOWN, VK_DELETE, 0x53, true},
                     {WM_KEYUP, VK_DELETE, 0x53, true}},
                    {pressed("h", 100), released("h", 100), pressed("h", 99), released("h", 99)}},
        KeySequence{"Pause",
                    {{WM_KEYDOWN, VK_PAUSE, 0x45, false}, {WM_KEYUP, VK_PAUSE, 0x45, false}},
                    {pressed("h", 102), released("h", 102)}}),
    [](const testing::TestParamInfo<KeySequence>& parameter) { return parameter.param.name; });

}  // namespace
