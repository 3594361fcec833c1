// Key message sequences in, notifications out: the keystroke filter as the
// handlers see it, message by message, through the subclassed windows of
// registered components.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "filter_sequences.h"
#include "win32_test_fixture.h"

namespace {

using namespace filter_sequences;

// Runs each FilterCase on fresh windows, set up through Win32Test's newWindow and subclass.
class KeystrokeFilter : public Win32Test, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(KeystrokeFilter, ReportsTheExpectedNotifications) {
  const FilterCase& c = GetParam();
  hostWin32::setKeyboardLayoutName(c.layout);
  // Indexed by WindowId, so the order must follow kA, kB, kNullHandler.
  HostWindow* windows[kWindowCount] = {&newWindow(), &newWindow(), &newWindow()};
  subclass(*windows[kA], fake_java::newHandler("A"));
  subclass(*windows[kB], fake_java::newHandler("B"));
  // Subclassed with no handler: its keys are taken but reported to nobody.
  subclass(*windows[kNullHandler], nullptr);

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("message " + std::to_string(i + 1));
    // The subclass procedure returns 0 for every key message, whether it reported, held back or
    // dropped it.
    EXPECT_EQ(
        send(*windows[step.window], step.message, step.vk, keyLParam(step.scan, step.extended)), 0);
    // takeNotifications empties the record, so each step is checked against its own notifications
    // only.
    EXPECT_EQ(fake_java::takeNotifications(), step.expected);
  }
  // Key messages never reach the component.
  EXPECT_EQ(componentLog.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeystrokeFilter, ::testing::ValuesIn(allSequences()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Win32Test, HeldBackCtrlWaitsForTheNextKeyMessage) {
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("A"));
  send(window, WM_KEYDOWN, VK_CONTROL, keyLParam(0x1D, false));
  // Other messages do not settle it.
  send(window, WM_CHAR, 'a', 0);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
  // A's release, never pressed here, comes with its press.
  send(window, WM_KEYUP, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(fake_java::takeNotifications(),
            (std::vector<Notification>{pressed("A", 29), pressed("A", 30), released("A", 30)}));
}

TEST_F(Win32Test, NullHandlerIsToldNothing) {
  HostWindow& window = newWindow();
  subclass(window, nullptr);
  EXPECT_EQ(send(window, WM_KEYDOWN, kVkC, keyLParam(0x2E, false)), 0);
  EXPECT_EQ(send(window, WM_KEYUP, kVkC, keyLParam(0x2E, false)), 0);
  // WM_KILLFOCUS still passes to the component's own procedure, whose return value comes back
  // here.
  EXPECT_EQ(send(window, WM_KILLFOCUS, 0, 0), 0x5A5A);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
  EXPECT_FALSE(fake_java::exceptionPendingOnThisThread());
  // With nobody to tell, the window's thread is not attached to the VM.
  EXPECT_EQ(fake_java::takeAttachCalls(), 0);
}

TEST_F(Win32Test, FailedAttachDeliversNothingAndKeepsGoing) {
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("A"));
  // The press is lost along with the attach, yet the filter still counts C as down, so the later
  // release comes alone, without a press.
  fake_java::failAttach(true);
  EXPECT_EQ(send(window, WM_KEYDOWN, kVkC, keyLParam(0x2E, false)), 0);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
  fake_java::failAttach(false);
  send(window, WM_KEYUP, kVkC, keyLParam(0x2E, false));
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{released("A", 46)}));
}

// false makes a handler without the press method. Each press is skipped without leaving a Java
// exception pending, and the three releases still arrive.
TEST_F(Win32Test, MissingPressMethodStillGetsReleases) {
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("A", false));
  for (int i = 0; i < 3; ++i) {
    send(window, WM_KEYDOWN, kVkC, keyLParam(0x2E, false));
    send(window, WM_KEYUP, kVkC, keyLParam(0x2E, false));
  }
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>(3, released("A", 46))));
  EXPECT_FALSE(fake_java::exceptionPendingOnThisThread());
}

}  // namespace
