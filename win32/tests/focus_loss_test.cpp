// The window stream's focus loss: a subclassed window on the window-level
// path (no AWT hook) that gets WM_KILLFOCUS releases, once, every key its
// handler saw pressed, after the filter has reshaped the stream; the real
// releases that follow are not reported again.
#include <gtest/gtest.h>

#include "focus_loss_sequences.h"
#include "win32_test_fixture.h"

namespace {

using focus_loss::FocusLossCase;

class WindowFocusLoss : public Win32Test, public ::testing::WithParamInterface<FocusLossCase> {
 protected:
  void sendAll(HostWindow& window, const std::vector<filter_sequences::Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i + 1));
      EXPECT_EQ(
          send(window, steps[i].message, steps[i].vk, keyLParam(steps[i].scan, steps[i].extended)),
          0);
      EXPECT_EQ(fake_java::takeNotifications(), steps[i].expected);
    }
  }
};

TEST_P(WindowFocusLoss, ReleasesWhatTheHandlerSawPressedOnce) {
  const FocusLossCase& c = GetParam();
  hostWin32::setKeyboardLayoutName(c.layout);
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("A"));
  sendAll(window, c.before);

  componentLog = {};
  // The component's own procedure still gets the focus loss.
  EXPECT_EQ(send(window, WM_KILLFOCUS, 0, 0), 0x5A5A);
  EXPECT_EQ(componentLog.message, WM_KILLFOCUS);
  EXPECT_EQ(fake_java::takeNotifications(), focus_loss::releasesOf(c));
  // A second focus loss has nothing left to release.
  send(window, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
  sendAll(window, c.after);
}

INSTANTIATE_TEST_SUITE_P(Sequences, WindowFocusLoss, ::testing::ValuesIn(focus_loss::allCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// Unregistration reports nothing, held keys or not.
TEST_F(Win32Test, UnregistrationReleasesNothing) {
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("A"));
  send(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("A", 30)}));
  unregisterComponent(component);
  EXPECT_EQ(fake_java::takeNotifications(), std::vector<Notification>{});
}

}  // namespace
