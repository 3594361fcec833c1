// Another subclass put on a registered window on top of the library's (a
// second copy of the library, in another class loader, or the
// application's), and the two given back in either order: the window's chain
// of procedures stays whole, and every message still reaches the window's
// own procedure, never DefWindowProc.
#include <gtest/gtest.h>

#include "win32_test_fixture.h"

namespace {

constexpr UINT kProbe = 0x8000 + 5;  // WM_APP + 5: never a key message

// The other subclass: passes everything on to the procedure it replaced,
// and is given back the plain way, by putting that procedure back.
WNDPROC belowOther = nullptr;
int otherCalls = 0;

LRESULT CALLBACK otherSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++otherCalls;
  return CallWindowProcW(belowOther, window, message, wParam, lParam);
}

void putOtherOnTop(HostWindow& window) {
  belowOther = window.proc;
  window.proc = otherSubclassProc;
}

void takeOtherOff(HostWindow& window) {
  ASSERT_EQ(window.proc, otherSubclassProc);
  window.proc = belowOther;
}

bool hasProperties(const HostWindow& window) {
  for (const HostWindow::Property& property : window.properties) {
    if (property.value != nullptr) return true;
  }
  return false;
}

class StackedSubclass : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    otherCalls = 0;
  }

  // A probe reaches the component's own procedure, once, through the chain.
  void expectProbeReachesTheComponent(HostWindow& window) {
    componentLog = {};
    const int defaultCalls = window.defaultCalls;
    EXPECT_EQ(send(window, kProbe, 3, -3), 0x5A5A);
    EXPECT_EQ(componentLog.calls, 1);
    EXPECT_EQ(componentLog.message, kProbe);
    EXPECT_EQ(window.defaultCalls, defaultCalls) << "a message went to DefWindowProc";
  }

  // The key reaches the component unreported.
  void expectKeyPassesUnreported(HostWindow& window) {
    componentLog = {};
    EXPECT_EQ(send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false)), 0x5A5A);
    EXPECT_EQ(componentLog.message, WM_KEYDOWN);
    EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
  }
};

// Given back under the other subclass: the library stays in the chain,
// passing everything on, with its code kept loaded; once the other is gone
// too, messages still reach the component through it.
TEST_F(StackedSubclass, LibraryGivenBackFirstStaysAsAPassOn) {
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("A"));
  putOtherOnTop(window);
  send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{pressed("A", 30)});
  const int pins = hostWin32::modulePins();

  unregisterComponent(component);
  EXPECT_EQ(window.proc, otherSubclassProc) << "the other subclass was cut out of the chain";
  EXPECT_EQ(hostWin32::modulePins(), pins + 1) << "the code the chain calls may be unloaded";
  expectProbeReachesTheComponent(window);
  expectKeyPassesUnreported(window);
  EXPECT_GT(otherCalls, 0);

  takeOtherOff(window);
  EXPECT_EQ(window.proc, keyWindowProc);
  expectProbeReachesTheComponent(window);
  expectKeyPassesUnreported(window);
}

// Given back in the order they came: nothing stays behind.
TEST_F(StackedSubclass, OtherGivenBackFirstLeavesTheWindowAsItWas) {
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("A"));
  putOtherOnTop(window);
  takeOtherOff(window);
  const int pins = hostWin32::modulePins();
  unregisterComponent(component);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_EQ(hostWin32::modulePins(), pins);
  EXPECT_FALSE(hasProperties(window));
  expectProbeReachesTheComponent(window);
}

// Registered again while it passes on: the library takes its old place in
// the chain back instead of subclassing on top (which would loop through
// itself), reports each key once, and gives the window back whole.
TEST_F(StackedSubclass, RegisteredAgainWhilePassingOnTakesItsPlaceBack) {
  HostWindow& window = newWindow();
  jobject first = subclass(window, fake_java::newHandler("A"));
  putOtherOnTop(window);
  unregisterComponent(first);

  jobject second = newComponent(&window);
  registerComponent(second, fake_java::newHandler("B"));
  EXPECT_EQ(window.proc, otherSubclassProc);
  EXPECT_FALSE(hasProperties(window));
  componentLog = {};
  EXPECT_EQ(send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false)), 0);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{pressed("B", 30)});
  EXPECT_EQ(componentLog.calls, 0);
  expectProbeReachesTheComponent(window);

  takeOtherOff(window);
  EXPECT_EQ(window.proc, keyWindowProc);
  unregisterComponent(second);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_FALSE(hasProperties(window));
  expectProbeReachesTheComponent(window);
}

// Destroyed while the library passes on: its last message reaches the
// component, and the library's property goes with it.
TEST_F(StackedSubclass, DestroyedWhilePassingOnReachesTheComponent) {
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("A"));
  putOtherOnTop(window);
  unregisterComponent(component);
  EXPECT_TRUE(hasProperties(window));

  componentLog = {};
  EXPECT_EQ(send(window, WM_NCDESTROY, 0, 0), 0x5A5A);
  EXPECT_EQ(componentLog.message, WM_NCDESTROY);
  EXPECT_EQ(window.defaultCalls, 0);
  EXPECT_FALSE(hasProperties(window));
  window.proc = componentProc;
}

// Destroyed while still registered under the other subclass: the library
// leaves the other on top and passes the last message on.
TEST_F(StackedSubclass, DestroyedWhileRegisteredUnderAnotherLeavesItOnTop) {
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("A"));
  putOtherOnTop(window);
  componentLog = {};
  EXPECT_EQ(send(window, WM_NCDESTROY, 0, 0), 0x5A5A);
  EXPECT_EQ(componentLog.message, WM_NCDESTROY);
  EXPECT_EQ(window.proc, otherSubclassProc);
  EXPECT_FALSE(hasProperties(window));
  window.proc = componentProc;
}

}  // namespace
