// Common set-up for host tests of the Windows build: a clean filter state,
// the fake Java VM (which has no AWT, so registrations take the window-level
// path), and windows whose procedures the tests can watch. Components are
// registered through the library's own entry point, with the Win32
// stand-in's component lookup telling which window each component has.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "entry_point_calls.h"
#include "fake_java_vm.h"
#include "filter_sequences.h"
#include "win32/host/host_window_lookup.h"
#include "win32/keystroke_filter.h"
#include "win32/subclass.h"

// What the component's own window procedure saw.
struct ComponentProcLog {
  int calls = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

inline ComponentProcLog componentLog;

inline LRESULT CALLBACK componentProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  ++componentLog.calls;
  componentLog.message = message;
  componentLog.wParam = wParam;
  componentLog.lParam = lParam;
  return 0x5A5A;
}

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_java::failAttach(false);
    fake_java::takeNotifications();
    fake_java::takeViolations();
    fake_java::takeAttachCalls();
    componentLog = {};
    hostWin32::setKeyboardLayoutName("00000409");
  }

  void TearDown() override {
    hostWin32::setKeyboardLayoutName("00000409");
    for (jobject component : registered_) unregisterComponent(component);
    registered_.clear();
    hostWin32::forgetComponentWindows(fake_java::env());
    EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
    EXPECT_EQ(fake_java::globallyReferencedHandlers(), std::vector<std::string>{});
    // Every local reference taken during delivery has been given back, and
    // no weak reference outlives its registration.
    EXPECT_EQ(fake_java::liveLocalRefs(), 0);
    EXPECT_EQ(fake_java::liveWeakGlobalRefs(), 0);
  }

  // A window that outlives the test body: unregistration at the end gives
  // it back.
  HostWindow& newWindow(bool unicode = true) {
    windows_.emplace_back();
    windows_.back().unicode = unicode;
    return windows_.back();
  }

  // A new component whose native window is window (null: none yet).
  static jobject newComponent(HostWindow* window) {
    jobject component = fake_java::newComponent("component");
    hostWin32::setComponentWindow(fake_java::env(), component, window);
    return component;
  }

  // Registers the component through the entry point; the fixture
  // unregisters it at the end.
  void registerComponent(jobject component, jobject handler) {
    registerKeyEventHandler(fake_java::env(), component, handler);
    registered_.push_back(component);
  }

  static void unregisterComponent(jobject component) {
    unregisterKeyEventHandler(fake_java::env(), component);
  }

  // A window with the component's own procedure, registered for handler:
  // subclassed, as the window-level path leaves it.
  jobject subclass(HostWindow& window, jobject handler) {
    window.proc = componentProc;
    jobject component = newComponent(&window);
    registerComponent(component, handler);
    EXPECT_EQ(window.proc, keyWindowProc);
    return component;
  }

  static LRESULT send(HostWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    return hostWin32::sendMessage(&window, message, wParam, lParam);
  }

 private:
  std::vector<jobject> registered_;
  std::deque<HostWindow> windows_;
};

using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
