// The Windows build's registrations through the life of a component, in the
// JDK's VM with the library's real AWT hook: the test plays the component's
// native life (its window comes, changes and goes, announced by the AWT's
// hierarchy events) on the Win32 stand-in, and the hook tells the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/key_delivery.h"
#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/subclass.h"
#include "win32/tests/filter_sequences.h"

namespace {

constexpr LRESULT kOwnResult = 0x5A5A;
const LPARAM kScanA = keyLParam(0x1E, false);

// The component's own procedure: what the AWT's would do with a message.
LRESULT CALLBACK ownProc(HWND window, UINT, WPARAM, LPARAM) {
  ++window->defaultCalls;
  return kOwnResult;
}

class Lifecycle : public SavedVmTest {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    env = mainThreadEnv();
    listenersBefore = toolkitListeners(env);
    for (HostWindow& window : windows) window.proc = ownProc;
  }

  void TearDown() override {
    EXPECT_EQ(toolkitListeners(env), listenersBefore) << "the hook was left with the toolkit";
    SavedVmTest::TearDown();
  }

  void pressAndReleaseA(jobject component) {
    dispatchKeyMessage(env, component, WM_KEYDOWN, 'A', kScanA);
    dispatchKeyMessage(env, component, WM_KEYUP, 'A', kScanA);
  }

  // The component's keys reach the handler; its window is left as it is.
  void expectReporting(jobject component, const HostWindow& window, TestHandler& handler) {
    EXPECT_EQ(window.proc, ownProc);
    pressAndReleaseA(component);
    EXPECT_EQ(handler.takeEvents(), "P30 R30");
  }

  // A new displayable heavyweight component with the window, registered.
  jobject registerShown(HostWindow& window, const TestHandler& handler) {
    jobject component = shownComponent(env);
    giveWindow(env, component, &window);
    registerKeyEventHandler(env, component, handler.ref());
    EXPECT_EQ(window.proc, ownProc);
    return component;
  }

  void collectGarbage() {
    jclass system = env->FindClass("java/lang/System");
    jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
    for (int i = 0; i < 3; ++i) {
      env->CallStaticVoidMethod(system, gc);
      ASSERT_FALSE(env->ExceptionCheck());
    }
    env->DeleteLocalRef(system);
  }

  JNIEnv* env = nullptr;
  int listenersBefore = 0;
  HostWindow windows[3];
};

TEST_F(Lifecycle, RegisteredBeforeItsWindowExistsReportsOnceItHasOne) {
  TestHandler handler("RecordingHandler");
  jobject component = newTestComponent(env);
  registerKeyEventHandler(env, component, handler.ref());
  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  pressAndReleaseA(component);
  EXPECT_EQ(handler.takeEvents(), "");

  giveWindow(env, component, &windows[0]);
  setDisplayable(env, component, true);
  EXPECT_EQ(toolkitListeners(env), listenersBefore + 1);
  expectReporting(component, windows[0], handler);

  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(windows[0].proc, ownProc);
  env->DeleteLocalRef(component);
}

// Disposed and shown again (a full-screen switch, a move to another
// container): the registration follows the component to its new window,
// subclassing neither.
TEST_F(Lifecycle, FollowsTheComponentToItsNewWindow) {
  TestHandler handler("RecordingHandler");
  jobject component = registerShown(windows[0], handler);
  // Held while the window goes: released then, once.
  dispatchKeyMessage(env, component, WM_KEYDOWN, 'A', kScanA);
  setDisplayable(env, component, false);
  EXPECT_EQ(windows[0].proc, ownProc);
  EXPECT_EQ(handler.takeEvents(), "P30 R30");
  EXPECT_EQ(toolkitListeners(env), listenersBefore);

  giveWindow(env, component, &windows[1]);
  setDisplayable(env, component, true);
  EXPECT_EQ(windows[0].proc, ownProc);
  // The real release of the key released early is not reported again.
  dispatchKeyMessage(env, component, WM_KEYUP, 'A', kScanA);
  EXPECT_EQ(handler.takeEvents(), "");
  expectReporting(component, windows[1], handler);

  // Replaced while displayable: window C from now on.
  giveWindow(env, component, &windows[2]);
  announceNewWindow(env, component);
  EXPECT_EQ(windows[1].proc, ownProc);
  expectReporting(component, windows[2], handler);

  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(windows[2].proc, ownProc);
  env->DeleteLocalRef(component);
}

// The window-level path (no hook) subclasses the window.
TEST_F(Lifecycle, DestroyedWindowIsGivenBackAtItsLastMessageAndNeverTouchedAgain) {
  TestHandler handler("RecordingHandler");
  jobject component = componentRefusingTheHook(env);
  giveWindow(env, component, &windows[0]);
  registerKeyEventHandler(env, component, handler.ref());
  ASSERT_EQ(windows[0].proc, keyWindowProc);
  EXPECT_EQ(hostWin32::sendMessage(&windows[0], WM_NCDESTROY, 0, 0), kOwnResult);
  EXPECT_EQ(windows[0].proc, ownProc);
  EXPECT_EQ(windows[0].defaultCalls, 1);

  // The window is gone: whatever the library did to it would show.
  const auto poisoned = reinterpret_cast<WNDPROC>(std::uintptr_t{1});
  windows[0].proc = poisoned;
  giveWindow(env, component, nullptr);
  setDisplayable(env, component, false);
  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(windows[0].proc, poisoned);
  windows[0].proc = ownProc;
  env->DeleteLocalRef(component);
}

// Unregistered while not displayable: shown again, it reports nothing.
TEST_F(Lifecycle, UnregistrationWhileHiddenEndsTheRegistration) {
  TestHandler handler("RecordingHandler");
  jobject component = registerShown(windows[0], handler);
  setDisplayable(env, component, false);
  unregisterKeyEventHandler(env, component);

  setDisplayable(env, component, true);
  EXPECT_EQ(windows[0].proc, ownProc);
  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  pressAndReleaseA(component);
  EXPECT_EQ(handler.takeEvents(), "");
  env->DeleteLocalRef(component);
}

// A lightweight component has no window of its own: nothing is subclassed,
// and its keys (and those of lightweight components inside it) come from
// the AWT's key events.
TEST_F(Lifecycle, LightweightComponentSubclassesNothing) {
  TestHandler handler("RecordingHandler");
  jobject frame = newTestComponent(env);
  jobject panel = newTestComponent(env, true);
  jobject field = newTestComponent(env, true);
  addChild(env, frame, panel);
  addChild(env, panel, field);
  giveWindow(env, frame, &windows[0]);
  registerKeyEventHandler(env, panel, handler.ref());
  setDisplayable(env, frame, true);
  EXPECT_EQ(windows[0].proc, ownProc);
  EXPECT_EQ(toolkitListeners(env), listenersBefore + 1);

  pressAndReleaseA(field);
  pressAndReleaseA(frame);
  dispatchKeyMessage(env, panel, WM_KEYDOWN, 'B', keyLParam(0x30, false));
  EXPECT_EQ(handler.takeEvents(), "P30 R30 P48");
  // Key messages to the frame's window go on untouched.
  EXPECT_EQ(hostWin32::sendMessage(&windows[0], WM_KEYDOWN, 'A', kScanA), kOwnResult);

  unregisterKeyEventHandler(env, panel);
  setDisplayable(env, frame, false);
  env->DeleteLocalRef(field);
  env->DeleteLocalRef(panel);
  env->DeleteLocalRef(frame);
}

// Where the hook is installed, a registered frame's window is not
// subclassed: the AWT gets every message (the application keeps its keys,
// system keys reach the AWT's procedure), and the keys are reported from the
// AWT's events only.
TEST_F(Lifecycle, HookedComponentsWindowGetsEveryMessageItself) {
  TestHandler handler("RecordingHandler");
  jobject frame = registerShown(windows[0], handler);
  for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KILLFOCUS}) {
    EXPECT_EQ(hostWin32::sendMessage(&windows[0], message, 'A', kScanA), kOwnResult);
  }
  EXPECT_EQ(windows[0].defaultCalls, 5);
  EXPECT_EQ(handler.takeEvents(), "");
  expectReporting(frame, windows[0], handler);

  unregisterKeyEventHandler(env, frame);
  env->DeleteLocalRef(frame);
}

// Without the hook (an AWT that refuses it) the window-level path consumes
// the key messages and reports them; the AWT's events report nothing.
TEST_F(Lifecycle, WithoutTheHookTheSubclassConsumesAndReports) {
  TestHandler handler("RecordingHandler");
  jobject frame = componentRefusingTheHook(env);
  giveWindow(env, frame, &windows[0]);
  registerKeyEventHandler(env, frame, handler.ref());
  ASSERT_EQ(windows[0].proc, keyWindowProc);
  EXPECT_EQ(toolkitListeners(env), listenersBefore);

  EXPECT_EQ(hostWin32::sendMessage(&windows[0], WM_KEYDOWN, 'A', kScanA), 0);
  EXPECT_EQ(hostWin32::sendMessage(&windows[0], WM_KEYUP, 'A', kScanA), 0);
  EXPECT_EQ(windows[0].defaultCalls, 0);
  EXPECT_EQ(handler.takeEvents(), "P30 R30");

  unregisterKeyEventHandler(env, frame);
  EXPECT_EQ(windows[0].proc, ownProc);
  env->DeleteLocalRef(frame);
}

// A component the application drops without unregistering it: the library
// keeps neither it nor its handler reachable, and its slot is taken again
// once it is collected, with 150 more registrations live (the table grew).
TEST_F(Lifecycle, ForgottenComponentAndHandlerAreCollectedAndTheirSlotTakenAgain) {
  jobject forgotten = newTestComponent(env);
  jclass recording = env->FindClass("strokelink/testhandlers/RecordingHandler");
  jobject forgottenHandler =
      env->NewObject(recording, env->GetMethodID(recording, "<init>", "()V"));
  registerKeyEventHandler(env, forgotten, forgottenHandler);
  TestHandler handler("RecordingHandler");
  std::vector<jobject> others;
  for (int i = 0; i < 150; ++i) {
    jobject component = newTestComponent(env);
    others.push_back(env->NewGlobalRef(component));
    env->DeleteLocalRef(component);
    registerKeyEventHandler(env, others.back(), handler.ref());
  }
  jweak component = env->NewWeakGlobalRef(forgotten);
  jweak componentsHandler = env->NewWeakGlobalRef(forgottenHandler);
  env->DeleteLocalRef(forgotten);
  env->DeleteLocalRef(forgottenHandler);
  env->DeleteLocalRef(recording);

  collectGarbage();
  EXPECT_TRUE(env->IsSameObject(component, nullptr)) << "the component is still reachable";
  EXPECT_TRUE(env->IsSameObject(componentsHandler, nullptr)) << "its handler is still reachable";
  jobject latest = registerShown(windows[0], handler);
  {
    TableGuard guard;
    EXPECT_EQ(firstSlotOfWindow(reinterpret_cast<std::intptr_t>(&windows[0]), false), 0);
  }
  expectReporting(latest, windows[0], handler);

  unregisterKeyEventHandler(env, latest);
  for (jobject other : others) {
    unregisterKeyEventHandler(env, other);
    env->DeleteGlobalRef(other);
  }
  env->DeleteLocalRef(latest);
  env->DeleteWeakGlobalRef(componentsHandler);
  env->DeleteWeakGlobalRef(component);
}

// A KeyEvent handed to the listeners again (a KeyEventDispatcher that
// re-dispatches it) is reported once.
TEST_F(Lifecycle, EachKeyEventIsReportedOnce) {
  TestHandler handler("RecordingHandler");
  jobject frame = registerShown(windows[0], handler);
  jobjectArray cycle = keyEventsOfCycle(env, frame);
  const jsize events = env->GetArrayLength(cycle);
  for (jsize i = 0; i < events; ++i) {
    jobject event = env->GetObjectArrayElement(cycle, i);
    jclass awtEvent = env->FindClass("java/awt/AWTEvent");
    jobjectArray twice = env->NewObjectArray(2, awtEvent, event);
    dispatchRounds(env, twice, 1);
    env->DeleteLocalRef(twice);
    env->DeleteLocalRef(awtEvent);
    env->DeleteLocalRef(event);
  }
  // Ctrl+C, AltGr and Pause, each key once.
  EXPECT_EQ(handler.takeEvents(), "P29 P46 R46 R29 P105 R105 P102 R102");

  unregisterKeyEventHandler(env, frame);
  env->DeleteGlobalRef(cycle);
  env->DeleteLocalRef(frame);
}

}  // namespace
