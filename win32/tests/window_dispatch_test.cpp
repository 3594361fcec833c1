// What the component's own window procedure sees while it is subclassed on
// the window-level path (no AWT hook: the fake VM has no AWT), and when the
// window is given back.
#include <gtest/gtest.h>

#include "win32_test_fixture.h"

namespace {

constexpr UINT kWmSetText = 0x000C;
constexpr UINT kWmPaint = 0x000F;

class WindowDispatch : public Win32Test, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowDispatch, OtherMessagesReachThePreviousProcedureUnchanged) {
  HostWindow& window = newWindow(GetParam());
  subclass(window, fake_java::newHandler("A"));

  for (UINT message : {WM_CHAR, kWmSetText, kWmPaint}) {
    componentLog = {};
    const WPARAM wParam = 0x3042;
    const LPARAM lParam = 0x12345678;
    EXPECT_EQ(send(window, message, wParam, lParam), 0x5A5A);
    EXPECT_EQ(componentLog.calls, 1);
    EXPECT_EQ(componentLog.message, message);
    EXPECT_EQ(componentLog.wParam, wParam);
    EXPECT_EQ(componentLog.lParam, lParam);
  }
  // Text messages of a Unicode window must not go through the ANSI call.
  EXPECT_EQ(window.unicodeCalls, window.unicode ? 3 : 0);
  EXPECT_EQ(window.ansiCalls, window.unicode ? 0 : 3);
}

// A message that reached the subclass procedure just before the window was
// given back, while a new registration hooks the window again before the
// message is passed on: it still reaches the component's own procedure.
jobject rehookingComponent;
jobject rehookingHandler;

void registerAgain(HWND /*window*/) {
  registerKeyEventHandler(fake_java::env(), rehookingComponent, rehookingHandler);
}

TEST_P(WindowDispatch, MessageOnItsWayWhileTheWindowIsHookedAgainReachesTheComponent) {
  HostWindow& window = newWindow(GetParam());
  rehookingComponent = subclass(window, fake_java::newHandler("A"));
  rehookingHandler = fake_java::newHandler("B");
  unregisterComponent(rehookingComponent);
  ASSERT_EQ(window.proc, componentProc);

  window.beforeNextProcedureRead = registerAgain;
  constexpr UINT kProbe = 0x8000 + 9;
  EXPECT_EQ(keyWindowProc(&window, kProbe, 7, -7), 0x5A5A);
  EXPECT_EQ(window.beforeNextProcedureRead, nullptr) << "the window's procedure was not read";
  EXPECT_EQ(window.proc, keyWindowProc) << "the window was not hooked again meanwhile";
  EXPECT_EQ(componentLog.calls, 1);
  EXPECT_EQ(componentLog.message, kProbe);
  EXPECT_EQ(window.defaultCalls, 0);
  unregisterComponent(rehookingComponent);
}

TEST_P(WindowDispatch, KeyMessagesAreConsumed) {
  HostWindow& window = newWindow(GetParam());
  subclass(window, fake_java::newHandler("A"));
  for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
    EXPECT_EQ(send(window, message, 'A', keyLParam(0x1E, false)), 0);
  }
  EXPECT_EQ(componentLog.calls, 0);
  EXPECT_EQ(window.ansiCalls + window.unicodeCalls, 0);
  EXPECT_EQ(fake_java::takeNotifications().size(), 4u);
}

TEST_P(WindowDispatch, UnregistrationGivesTheWindowBack) {
  HostWindow& window = newWindow(GetParam());
  jobject component = subclass(window, fake_java::newHandler("A"));
  unregisterComponent(component);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_EQ(send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false)), 0x5A5A);
  EXPECT_EQ(componentLog.message, WM_KEYDOWN);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
}

TEST_P(WindowDispatch, MessageAfterUnregistrationGoesToTheRestoredProcedure) {
  // A message already on its way into keyWindowProc when the window is
  // given back.
  HostWindow& window = newWindow(GetParam());
  window.proc = componentProc;
  EXPECT_EQ(keyWindowProc(&window, kWmPaint, 1, 2), 0x5A5A);
  EXPECT_EQ(componentLog.calls, 1);
  EXPECT_EQ(componentLog.wParam, 1u);
}

TEST_P(WindowDispatch, MessageForAWindowStillRunningTheFilterGetsDefaultHandling) {
  HostWindow& window = newWindow(GetParam());
  window.proc = keyWindowProc;
  EXPECT_EQ(keyWindowProc(&window, kWmPaint, 1, 2), 0);
  EXPECT_EQ(window.defaultCalls, 1);
  EXPECT_EQ(window.unicode ? window.unicodeCalls : window.ansiCalls, 1);
}

// The window's last message: it is given back before its own procedure
// sees WM_NCDESTROY, and the registration never touches it again, not even
// at its unregistration.
TEST_P(WindowDispatch, DestroyedWindowIsGivenBackAtItsLastMessage) {
  HostWindow& window = newWindow(GetParam());
  jobject component = subclass(window, fake_java::newHandler("A"));
  EXPECT_EQ(send(window, WM_NCDESTROY, 0, 0), 0x5A5A);
  EXPECT_EQ(componentLog.message, WM_NCDESTROY);
  EXPECT_EQ(window.proc, componentProc);

  // Whatever the library does from here on shows on the window.
  const auto kPoisoned = reinterpret_cast<WNDPROC>(std::uintptr_t{1});
  window.proc = kPoisoned;
  unregisterComponent(component);
  EXPECT_EQ(window.proc, kPoisoned);
  window.proc = componentProc;
}

// Two registrations of one window hook it once: the first to go leaves the
// subclass to the other, the last gives the window back.
TEST_P(WindowDispatch, ComponentsSharingAWindowHookItOnce) {
  HostWindow& window = newWindow(GetParam());
  jobject first = subclass(window, fake_java::newHandler("A"));
  jobject second = newComponent(&window);
  registerComponent(second, fake_java::newHandler("B"));
  send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("A", 30)}));

  unregisterComponent(first);
  EXPECT_EQ(window.proc, keyWindowProc);
  // B never saw the press: it gets it with the release.
  send(window, WM_KEYUP, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(fake_java::takeNotifications(),
            (std::vector<Notification>{pressed("B", 30), released("B", 30)}));
  unregisterComponent(second);
  EXPECT_EQ(window.proc, componentProc);
}

INSTANTIATE_TEST_SUITE_P(UnicodeAndAnsi, WindowDispatch, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Unicode" : "Ansi"; });

}  // namespace
