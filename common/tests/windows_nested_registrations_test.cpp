// Registrations nested in one another on the Windows build's AWT path, in the
// JDK's VM with the library's real hook: a frame and a panel inside it, each
// registered, get the same key events (the hook hands each event to each
// registration it belongs to). Each registration's key stream is its own:
// each handler gets exactly what a single registration gets, and a focus
// change ends the stream of the registration that lost the focus only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/subclass.h"
#include "win32/tests/filter_sequences.h"

namespace {

using filter_sequences::FilterCase;
using filter_sequences::Step;

struct Nesting {
  const char* name;
  bool frameRegistered;
  bool panelRegistered;
};

constexpr Nesting kBoth{"FrameAndPanel", true, true};
constexpr Nesting kFrameOnly{"FrameOnly", true, false};
constexpr Nesting kPanelOnly{"PanelOnly", false, true};

void PrintTo(const Nesting& nesting, std::ostream* out) { *out << nesting.name; }

// A frame with a window; inside it a panel with a text field, and a button
// beside the panel (all three lightweight); the frame and the panel
// registered as the nesting says. Keys are typed into the field.
class Nested : public SavedVmTest {
 protected:
  void build(const Nesting& nesting) {
    env = mainThreadEnv();
    window.proc = DefWindowProcW;
    frame = newTestComponent(env);
    panel = newTestComponent(env, true);
    field = newTestComponent(env, true);
    button = newTestComponent(env, true);
    outside = shownComponent(env);
    addChild(env, frame, panel);
    addChild(env, panel, field);
    addChild(env, frame, button);
    giveWindow(env, frame, &window);
    setDisplayable(env, frame, true);
    if (nesting.frameRegistered) registerKeyEventHandler(env, frame, frameHandler.ref());
    if (nesting.panelRegistered) registerKeyEventHandler(env, panel, panelHandler.ref());
    registered = nesting;
    // The hook reports the keys: the frame's window is not subclassed.
    EXPECT_EQ(window.proc, DefWindowProcW);
  }

  void TearDown() override {
    if (env != nullptr) {
      if (registered.frameRegistered) unregisterKeyEventHandler(env, frame);
      if (registered.panelRegistered) unregisterKeyEventHandler(env, panel);
      setDisplayable(env, frame, false);
      for (jobject component : {outside, button, field, panel, frame}) {
        env->DeleteLocalRef(component);
      }
    }
    hostWin32::setKeyboardLayoutName(filter_sequences::kUs);
    SavedVmTest::TearDown();
  }

  void type(jobject target, UINT message, WPARAM vk, unsigned scan, bool extended = false) {
    dispatchKeyMessage(env, target, message, vk, keyLParam(scan, extended));
  }

  // What each registered handler got since the last look, and that the
  // other got nothing.
  void expectEach(const std::string& words) {
    EXPECT_EQ(frameHandler.takeEvents(), registered.frameRegistered ? words : "") << "frame";
    EXPECT_EQ(panelHandler.takeEvents(), registered.panelRegistered ? words : "") << "panel";
  }

  JNIEnv* env = nullptr;
  HostWindow window;
  Nesting registered{};
  TestHandler frameHandler{"RecordingHandler"};
  TestHandler panelHandler{"RecordingHandler"};
  jobject frame = nullptr;
  jobject panel = nullptr;
  jobject field = nullptr;
  jobject button = nullptr;
  jobject outside = nullptr;
};

// The filter's sequences of one registration, each layout's.
std::vector<FilterCase> singleRegistrationSequences() {
  std::vector<FilterCase> cases;
  for (const FilterCase& c : filter_sequences::allSequences()) {
    bool single = true;
    for (const Step& step : c.steps) single = single && step.window == filter_sequences::kA;
    if (single) cases.push_back(c);
  }
  return cases;
}

class NestedSequences : public Nested, public ::testing::WithParamInterface<FilterCase> {};

// Ctrl+C, AltGr, the Japanese keys and the rest of the table: the frame and
// the panel each get, message by message, what one registration gets.
TEST_P(NestedSequences, EachRegistrationGetsWhatASingleOneGets) {
  const FilterCase& c = GetParam();
  hostWin32::setKeyboardLayoutName(c.layout);
  build(kBoth);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    const Step& step = c.steps[i];
    type(field, step.message, step.vk, step.scan, step.extended);
    expectEach(wordsFor(step.expected, "A"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, NestedSequences,
                         ::testing::ValuesIn(singleRegistrationSequences()),
                         [](const auto& param) { return std::string(param.param.name); });

class NestedFocus : public Nested, public ::testing::WithParamInterface<Nesting> {};

// Ctrl pressed in the field and released after the focus left the frame:
// the Ctrl held back goes with the focus, and the next key is that key alone.
TEST_P(NestedFocus, CtrlReleasedElsewhereLeavesNoCtrlBehind) {
  build(GetParam());
  type(field, WM_KEYDOWN, VK_CONTROL, 0x1D);
  dispatchFocusLost(env, field, outside);
  type(outside, WM_KEYUP, VK_CONTROL, 0x1D);
  expectEach("");
  type(field, WM_KEYDOWN, 'X', 0x2D);
  type(field, WM_KEYUP, 'X', 0x2D);
  expectEach("P45 R45");
}

// AltGr down in the field, released after the focus left: it is released
// once at the focus loss, and none of its real releases reach the handler.
TEST_P(NestedFocus, AltGrReleasedElsewhereIsReleasedOnce) {
  build(GetParam());
  type(field, WM_KEYDOWN, VK_CONTROL, 0x1D);
  type(field, WM_KEYDOWN, VK_MENU, 0x38, true);
  expectEach("P105");
  dispatchFocusLost(env, field, outside);
  expectEach("R105");
  type(field, WM_SYSKEYUP, VK_CONTROL, 0x1D);
  type(field, WM_KEYUP, VK_MENU, 0x38, true);
  type(field, WM_KEYDOWN, 'X', 0x2D);
  expectEach("P45");
}

INSTANTIATE_TEST_SUITE_P(Nestings, NestedFocus, ::testing::Values(kBoth, kFrameOnly, kPanelOnly),
                         [](const auto& param) { return std::string(param.param.name); });

// The focus moving from the field to the button leaves the panel but stays
// in the frame: the panel's stream ends, the frame's goes on.
TEST_F(Nested, FocusLeavingThePanelOnlyEndsThePanelsStream) {
  build(kBoth);
  type(field, WM_KEYDOWN, VK_CONTROL, 0x1D);
  type(field, WM_KEYDOWN, 'A', 0x1E);
  expectEach("P29 P30");
  dispatchFocusLost(env, field, button);
  EXPECT_EQ(frameHandler.takeEvents(), "");
  EXPECT_EQ(panelHandler.takeEvents(), "R29 R30");
  type(button, WM_KEYDOWN, VK_CONTROL, 0x1D);
  type(button, WM_KEYUP, 'A', 0x1E);
  type(button, WM_KEYUP, VK_CONTROL, 0x1D);
  EXPECT_EQ(frameHandler.takeEvents(), "P29 R30 R29");
  EXPECT_EQ(panelHandler.takeEvents(), "");
}

// The frame hears the keys typed into the button as well, the panel does
// not: such a key settles the frame's held-back Ctrl and leaves the panel's.
TEST_F(Nested, KeysOfTheFrameAloneLeaveThePanelsCtrlHeldBack) {
  build(kBoth);
  type(field, WM_KEYDOWN, VK_CONTROL, 0x1D);
  expectEach("");
  type(button, WM_KEYDOWN, 'A', 0x1E);
  EXPECT_EQ(frameHandler.takeEvents(), "P29 P30");
  EXPECT_EQ(panelHandler.takeEvents(), "");
  type(field, WM_KEYDOWN, 'C', 0x2E);
  EXPECT_EQ(frameHandler.takeEvents(), "P46");
  EXPECT_EQ(panelHandler.takeEvents(), "P29 P46");
}

// Registering another component does not touch the Japanese toggle of the
// registrations there are: the toggle key's next message is still its
// release for each.
TEST_F(Nested, AnotherRegistrationLeavesTheJapaneseToggleAlone) {
  hostWin32::setKeyboardLayoutName(filter_sequences::kJapanese);
  build(kBoth);
  type(field, WM_KEYDOWN, filter_sequences::kVkHankaku, 0x29);
  expectEach("P41");
  HostWindow otherWindow;
  otherWindow.proc = DefWindowProcW;
  giveWindow(env, outside, &otherWindow);
  TestHandler otherHandler("RecordingHandler");
  registerKeyEventHandler(env, outside, otherHandler.ref());
  type(field, WM_KEYUP, filter_sequences::kVkHankaku, 0x29);
  expectEach("R41");
  unregisterKeyEventHandler(env, outside);
  EXPECT_EQ(otherHandler.takeEvents(), "");
}

}  // namespace
