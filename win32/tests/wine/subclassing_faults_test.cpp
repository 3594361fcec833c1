// Registrations that would break a naive subclassing: many at once, a
// window registered twice, and Unicode text passed on to the component.
#include <memory>
#include <string>
#include <vector>

#include "fake_java_vm.h"
#include "key_messages.h"
#include "strokelink_fixture.h"

namespace {

using fake_java::globallyReferencedHandlers;
using fake_java::liveGlobalRefs;
using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;
using Names = std::vector<std::string>;

// More than the library's first design held (100), past several sizes its
// table grows through.
constexpr int kManyWindows = 150;
// Scan code 0x1E is 30 in decimal, the code the handler is expected to report for this key.
constexpr KeyMessage kKeyADown = {WM_KEYDOWN, 'A', 0x1E, false};
constexpr KeyMessage kKeyAUp = {WM_KEYUP, 'A', 0x1E, false};

class ManyRegistrations : public StrokelinkTest {};

// Each of many windows reports to its own handler, and after all are unregistered every window has
// its own procedure again and no global reference is left.
TEST_F(ManyRegistrations, EachWindowReportsAndNothingIsLeft) {
  std::vector<std::unique_ptr<TestWindow>> windows;
  for (int i = 0; i < kManyWindows; ++i) {
    windows.push_back(std::make_unique<TestWindow>());
    registerWindow(*windows.back(), newHandler("handler " + std::to_string(i)));
  }
  // One global reference per registered handler.
  ASSERT_EQ(liveGlobalRefs(), kManyWindows);
  // The indices 0, 99, 100 and the last one straddle the old size of 100 and reach the end of the
  // grown table.
  for (int i : {0, 99, 100, kManyWindows - 1}) {
    sendKey(windows[i]->handle(), kKeyADown);
    EXPECT_EQ(takeNotifications(),
              std::vector<Notification>{pressed("handler " + std::to_string(i), 30)});
    // The handler takes the key, so the window's own procedure never sees it.
    EXPECT_EQ(windows[i]->receivedCount(WM_KEYDOWN), 0) << "the key message is the handler's";
  }

  // A second registration of a registered window: the earliest reports.
  registerWindow(*windows[0], newHandler("second"));
  // The second handler is held too, even though it does not report.
  EXPECT_EQ(liveGlobalRefs(), kManyWindows + 1);
  sendKey(windows[0]->handle(), kKeyAUp);
  // The earlier registration, handler 0, gets the release and "second" does not.
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{released("handler 0", 30)});

  // This call takes off one of the two entries of windows[0]; the loop below takes off the other.
  unregisterWindow(*windows[0]);
  for (auto& window : windows) {
    unregisterWindow(*window);
    EXPECT_EQ(window->currentProc(), window->originalProc());
  }
  EXPECT_EQ(liveGlobalRefs(), 0);
}

class DoubleRegistration : public StrokelinkTest {};

// Two registrations of one window are stacked: messages pass through both entries without looping,
// and the window gets its procedure back only after the second unregistration.
TEST_F(DoubleRegistration, StacksEntriesWithoutRecursionAndRestoresAfterTheLast) {
  TestWindow window;
  registerWindow(window, newHandler("first"));
  registerWindow(window, newHandler("second"));
  EXPECT_EQ(globallyReferencedHandlers(), (Names{"first", "second"}));

  // Had the second registration recorded keyWindowProc as the previous
  // procedure, the first message passed on would recurse until the stack
  // overflows.
  int wrongAnswers = 0;
  for (int i = 0; i < 250; ++i) {
    // A negative lParam checks that the sign survives the passing on.
    const LPARAM lParam = -i;
    // Mismatches are counted instead of being checked one by one, so 250 rounds give at most one
    // failure line.
    wrongAnswers +=
        SendMessageW(window.handle(), WM_APP + 1, i, lParam) != answerFor(WM_APP + 1, i, lParam);
    SendMessageW(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"text"));
    sendKey(window.handle(), kKeyADown);
    sendKey(window.handle(), kKeyAUp);
  }
  EXPECT_EQ(wrongAnswers, 0);
  EXPECT_EQ(window.receivedCount(WM_APP + 1), 250);
  EXPECT_EQ(window.receivedCount(WM_SETTEXT), 250);
  const std::vector<Notification> notifications = takeNotifications();
  // 250 rounds of a press and a release each.
  EXPECT_EQ(notifications.size(), 500u);
  for (const Notification& notification : notifications) {
    // ASSERT stops at the first notification for the wrong handler.
    ASSERT_EQ(notification.handler, "first");
  }

  unregisterWindow(window);
  EXPECT_EQ(globallyReferencedHandlers(), Names{"second"});
  // "second" still holds the window, so it stays subclassed.
  EXPECT_NE(window.currentProc(), window.originalProc());
  sendKey(window.handle(), kKeyADown);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("second", 30)});
  // Messages still reach the window unchanged through the remaining entry.
  EXPECT_EQ(SendMessageW(window.handle(), WM_APP + 2, 1, 2), answerFor(WM_APP + 2, 1, 2));

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
  sendKey(window.handle(), kKeyAUp);
  // With no entry left, the key reaches the window's own procedure instead of a handler.
  EXPECT_EQ(window.receivedCount(WM_KEYUP), 1);
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{});
}

// Characters outside the ANSI code page survive only if the procedure is
// installed and called through the wide functions.
class UnicodeWindow : public StrokelinkTest, public testing::WithParamInterface<UINT> {};

TEST_P(UnicodeWindow, CharacterMessagesReachTheComponentUnchanged) {
  TestWindow window(WindowCharset::kUnicode);
  registerWindow(window, newHandler("handler"));

  const UINT message = GetParam();
  // lParam 1 gives a repeat count of 1.
  SendMessageW(window.handle(), message, 0x3042, 0x00000001);
  const std::vector<ReceivedMessage> received = window.takeReceived();
  ASSERT_FALSE(received.empty());
  // The first recorded message must be the one sent, with its wParam unchanged.
  EXPECT_EQ(received.front().message, message);
  EXPECT_EQ(received.front().wParam, WPARAM{0x3042});

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  // Restoring the procedure must keep the window a Unicode window.
  EXPECT_TRUE(IsWindowUnicode(window.handle()));
}

INSTANTIATE_TEST_SUITE_P(Registered, UnicodeWindow, testing::Values(WM_CHAR, WM_IME_CHAR),
                         [](const testing::TestParamInfo<UINT>& parameter) {
                           // Gives each parameter a readable test name.
                           return parameter.param == WM_CHAR ? "WM_CHAR" : "WM_IME_CHAR";
                         });

class WindowCharsets : public StrokelinkTest {};

// WM_SETTEXT text on a Unicode window reaches the window's own procedure character for character.
TEST_F(WindowCharsets, UnicodeWindowTextReachesTheComponentUnchanged) {
  TestWindow window(WindowCharset::kUnicode);
  registerWindow(window, newHandler("handler"));

  const wchar_t text[] = L"\x3042\x0151";
  SendMessageW(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  const std::vector<ReceivedMessage> received = window.takeReceived();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().message, UINT{WM_SETTEXT});
  EXPECT_EQ(received.front().text, std::wstring(text));

  unregisterWindow(window);
}

TEST_F(WindowCharsets, AnsiWindowStaysAnsiAndGetsItsProcedureBack) {
  TestWindow window(WindowCharset::kAnsi);
  registerWindow(window, newHandler("handler"));

  // Registering must not turn an ANSI window into a Unicode one.
  EXPECT_FALSE(IsWindowUnicode(window.handle()));
  EXPECT_EQ(SendMessageA(window.handle(), WM_APP + 3, 5, 6), answerFor(WM_APP + 3, 5, 6));
  // Clears the record so the WM_SETTEXT below is the first message in it.
  window.takeReceived();
  SendMessageA(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plain"));
  const std::vector<ReceivedMessage> received = window.takeReceived();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().message, UINT{WM_SETTEXT});
  // The ANSI procedure widens each byte, so plain ASCII text compares equal to its wide form.
  EXPECT_EQ(received.front().text, L"plain");

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_FALSE(IsWindowUnicode(window.handle()));
}

}  // namespace
