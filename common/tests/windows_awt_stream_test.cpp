// The AWT stream of the Windows build in the JDK's VM, with the library's
// real hook: a focus loss releases what the handler saw pressed, after the
// keystroke filter's sequences, and the layout-dependent rules ask the
// keyboard layout of the thread that owns the registration's window, not the
// event thread's.
#include <gtest/gtest.h>

#include <string>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/focus_loss_sequences.h"

namespace {

using focus_loss::FocusLossCase;

class AwtStream : public SavedVmTest {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    env = mainThreadEnv();
  }
  void TearDown() override {
    hostWin32::setKeyboardLayoutName(filter_sequences::kUs);
    for (DWORD thread : {5ul, 6ul}) hostWin32::setThreadKeyboardLayoutName(thread, nullptr);
    SavedVmTest::TearDown();
  }

  void dispatchAll(jobject component, const std::vector<filter_sequences::Step>& steps,
                   TestHandler& handler) {
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i + 1));
      dispatchKeyMessage(env, component, steps[i].message, steps[i].vk,
                         keyLParam(steps[i].scan, steps[i].extended));
      EXPECT_EQ(handler.takeEvents(), wordsFor(steps[i].expected));
    }
  }

  JNIEnv* env = nullptr;
};

class AwtFocusLoss : public AwtStream, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(AwtFocusLoss, ReleasesWhatTheHandlerSawPressedOnce) {
  const FocusLossCase& c = GetParam();
  hostWin32::setKeyboardLayoutName(c.layout);
  TestHandler handler("RecordingHandler");
  HostWindow window;
  jobject frame = shownComponent(env);
  jobject other = shownComponent(env);
  giveWindow(env, frame, &window);
  registerKeyEventHandler(env, frame, handler.ref());
  dispatchAll(frame, c.before, handler);

  dispatchFocusLost(env, frame, other);
  EXPECT_EQ(handler.takeEvents(), wordsFor(focus_loss::releasesOf(c)));
  dispatchFocusLost(env, frame, nullptr);
  EXPECT_EQ(handler.takeEvents(), "");
  dispatchAll(frame, c.after, handler);

  unregisterKeyEventHandler(env, frame);
  env->DeleteLocalRef(other);
  env->DeleteLocalRef(frame);
}

INSTANTIATE_TEST_SUITE_P(Sequences, AwtFocusLoss, ::testing::ValuesIn(focus_loss::allCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The focus moving to a lightweight component inside the registered one
// stays with the registration: nothing is released.
TEST_F(AwtStream, FocusMovingInsideTheComponentReleasesNothing) {
  TestHandler handler("RecordingHandler");
  HostWindow window;
  jobject frame = shownComponent(env);
  jobject field = newTestComponent(env, true);
  addChild(env, frame, field);
  setDisplayable(env, frame, true);
  giveWindow(env, frame, &window);
  registerKeyEventHandler(env, frame, handler.ref());
  dispatchKeyMessage(env, frame, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  dispatchFocusLost(env, frame, field);
  EXPECT_EQ(handler.takeEvents(), "P30");
  dispatchFocusLost(env, field, nullptr);
  EXPECT_EQ(handler.takeEvents(), "R30");

  unregisterKeyEventHandler(env, frame);
  env->DeleteLocalRef(field);
  env->DeleteLocalRef(frame);
}

// Unregistration releases nothing.
TEST_F(AwtStream, UnregistrationReleasesNothing) {
  TestHandler handler("RecordingHandler");
  HostWindow window;
  jobject frame = shownComponent(env);
  giveWindow(env, frame, &window);
  registerKeyEventHandler(env, frame, handler.ref());
  dispatchKeyMessage(env, frame, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  unregisterKeyEventHandler(env, frame);
  EXPECT_EQ(handler.takeEvents(), "P30");
  env->DeleteLocalRef(frame);
}

struct LayoutCase {
  const char* name;
  const char* windowThread;  // the layout of the thread owning the window
  const char* eventThread;   // the layout of the thread the key event comes on
  bool lightweight;          // registered: a lightweight component in the frame
  const char* expected;      // scan 0x2B with VK_OEM_5
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class WindowThreadLayout : public AwtStream, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WindowThreadLayout, DecidesTheIsoKey) {
  const LayoutCase& c = GetParam();
  HostWindow window;
  window.thread = 5;
  hostWin32::setThreadKeyboardLayoutName(5, c.windowThread);
  hostWin32::setKeyboardLayoutName(c.eventThread);
  TestHandler handler("RecordingHandler");
  jobject frame = newTestComponent(env);
  jobject panel = newTestComponent(env, true);
  addChild(env, frame, panel);
  giveWindow(env, frame, &window);
  setDisplayable(env, frame, true);
  jobject registered = c.lightweight ? panel : frame;
  registerKeyEventHandler(env, registered, handler.ref());

  dispatchKeyMessage(env, registered, WM_KEYDOWN, VK_OEM_5, keyLParam(0x2B, false));
  EXPECT_EQ(handler.takeEvents(), c.expected);

  unregisterKeyEventHandler(env, registered);
  setDisplayable(env, frame, false);
  env->DeleteLocalRef(panel);
  env->DeleteLocalRef(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowThreadLayout,
    ::testing::Values(LayoutCase{"FrenchWindowThread", "0000040C", "00000409", false, "P240"},
                      LayoutCase{"UsWindowThread", "00000409", "0000040C", false, "P43"},
                      LayoutCase{"FrenchAncestorWindowThread", "0000040C", "00000409", true,
                                 "P240"},
                      LayoutCase{"UsAncestorWindowThread", "00000409", "0000040C", true, "P43"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
