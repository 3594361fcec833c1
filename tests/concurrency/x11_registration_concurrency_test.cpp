// The X11 build's registrations under concurrency, against the fake Java VM,
// real Xt on an X server of its own (the test runs under with-xvfb.sh) and a
// stand-in for the AWT native interface whose locks are Xt's application
// lock, as an Xt-based AWT's are: one thread registers and unregisters
// components through the library's entry points (each registration reads
// the server's keymap and hooks the component's widget, each unregistration
// takes the library's Xt handler off again), while an Xt dispatch thread
// hands key presses, releases and focus losses of the same widgets to
// XtDispatchEvent, which calls the library's Xt handler. Worth most under
// ThreadSanitizer (the linux-x64-tsan preset), but its checks hold in every
// build.
// GoogleTest goes before Xlib, whose None and Bool macros would break it;
// then x11_headers.h, which renames Xlib's KeyCode.
// clang-format off
#include <gtest/gtest.h>

#include "x11/x11_headers.h"
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <jawt_md.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/jawt_binding.h"
#include "common/native_library_entry_points.h"
#include "fake_java_vm.h"
#include "x11/awt_toolkit.h"
#include "x11/keycode_map.h"
// clang-format on

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(1000);
constexpr int kComponents = 3;
// AC01 (A) and AC02 (S) have these keycodes in the evdev and XFree86
// numberings alike.
constexpr unsigned kKeycodes[] = {38, 39};

XtAppContext app;
Display* display;

// A component's window as the stand-in interface hands it out.
struct Peer {
  Widget widget;
  JAWT_X11DrawingSurfaceInfo x11;
  JAWT_DrawingSurfaceInfo info;
  JAWT_DrawingSurface surface;
};
Peer peers[kComponents];

// The AWT's lock of an Xt-based AWT: held while Xt dispatches and while a
// drawing surface is locked.
jint JNICALL lockSurface(JAWT_DrawingSurface*) {
  XtAppLock(app);
  return 0;
}
void JNICALL unlockSurface(JAWT_DrawingSurface*) { XtAppUnlock(app); }
void JNICALL lockAwt(JNIEnv*) { XtAppLock(app); }
void JNICALL unlockAwt(JNIEnv*) { XtAppUnlock(app); }

JAWT_DrawingSurfaceInfo* JNICALL getInfo(JAWT_DrawingSurface* surface) {
  return &static_cast<Peer*>(static_cast<void*>(surface->target))->info;
}
void JNICALL freeInfo(JAWT_DrawingSurfaceInfo*) {}

JAWT_DrawingSurface* JNICALL getSurface(JNIEnv*, jobject component) {
  auto* peer = static_cast<Peer*>(fake_java::componentData(component));
  return peer != nullptr ? &peer->surface : nullptr;
}
void JNICALL freeSurface(JAWT_DrawingSurface*) {}

}  // namespace

// The AWT native interface of an Xt-based AWT, standing in for the runtime's.
jboolean getAwt(JNIEnv*, JAWT* awt) {
  awt->GetDrawingSurface = getSurface;
  awt->FreeDrawingSurface = freeSurface;
  awt->Lock = lockAwt;
  awt->Unlock = unlockAwt;
  return JNI_TRUE;
}

// The fake VM has no AWT toolkit to name; the stand-in is one built on Xt.
bool awtMayUseXt(JNIEnv*) { return true; }

namespace {

Widget makeWidget(int i) {
  const std::string name = "component" + std::to_string(i);
  Arg size[] = {{const_cast<char*>(XtNwidth), 40}, {const_cast<char*>(XtNheight), 40}};
  Widget shell = XtAppCreateShell(name.c_str(), "Concurrency", applicationShellWidgetClass, display,
                                  size, XtNumber(size));
  Widget widget = XtCreateManagedWidget("canvas", widgetClass, shell, size, XtNumber(size));
  XtRealizeWidget(shell);
  return widget;
}

void dispatchKey(Widget widget, unsigned keycode, bool press) {
  XEvent event{};
  event.xkey.type = press ? KeyPress : KeyRelease;
  event.xkey.display = display;
  event.xkey.window = XtWindow(widget);
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = keycode;
  event.xkey.same_screen = True;
  XtDispatchEvent(&event);
}

void dispatchFocusOut(Widget widget) {
  XEvent event{};
  event.xfocus.type = FocusOut;
  event.xfocus.display = display;
  event.xfocus.window = XtWindow(widget);
  event.xfocus.mode = NotifyNormal;
  event.xfocus.detail = NotifyNonlinear;
  XtDispatchEvent(&event);
}

long selectedEvents(Widget widget) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, XtWindow(widget), &attributes);
  return attributes.your_event_mask;
}

void registerHandler(JNIEnv* env, jobject component, jobject handler) {
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(env, nullptr, component,
                                                                       handler);
}

void unregisterHandler(JNIEnv* env, jobject component) {
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(env, nullptr, component,
                                                                         nullptr);
}

class X11RegistrationConcurrency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(XInitThreads());
    ASSERT_TRUE(XtToolkitThreadInitialize());
    XtToolkitInitialize();
    app = XtCreateApplicationContext();
    int argc = 0;
    display = XtOpenDisplay(app, nullptr, "concurrency", "Concurrency", nullptr, 0, &argc, nullptr);
    ASSERT_NE(display, nullptr) << "no X server (DISPLAY): run under with-xvfb.sh";
    for (int i = 0; i < kComponents; ++i) {
      Peer& peer = peers[i];
      peer.widget = makeWidget(i);
      peer.x11.display = display;
      peer.x11.drawable = XtWindow(peer.widget);
      peer.info.platformInfo = &peer.x11;
      peer.info.ds = &peer.surface;
      peer.surface.target = static_cast<jobject>(static_cast<void*>(&peer));
      peer.surface.Lock = lockSurface;
      peer.surface.GetDrawingSurfaceInfo = getInfo;
      peer.surface.FreeDrawingSurfaceInfo = freeInfo;
      peer.surface.Unlock = unlockSurface;
    }
    XSync(display, False);
  }

  void SetUp() override {
    fake_java::takeNotifications();
    fake_java::takeViolations();
    updateKeycodeMap(display);
    for (unsigned keycode : kKeycodes) codes_.insert(keyCodeForXKeycode(keycode));
    for (int i = 0; i < kComponents; ++i) {
      components_[i] = fake_java::newComponent("component " + std::to_string(i), &peers[i]);
    }
  }

  // Each handler's presses and releases of a key alternate: a focus loss
  // releases a held key once, and its real release is not reported again.
  // Its first report of a key may be a release: the key went down before the
  // handler's registration. No handler is called after its unregistration
  // returned.
  void account(const std::vector<fake_java::Notification>& notifications) {
    for (const fake_java::Notification& notification : notifications) {
      ++notifications_;
      if (gone_.count(notification.handler) != 0) {
        ADD_FAILURE() << notification.handler << " called after its unregistration returned";
      }
      if (codes_.count(notification.code) == 0) {
        ADD_FAILURE() << "code " << notification.code << " to " << notification.handler;
      }
      const auto key = std::make_pair(notification.handler, notification.code);
      const auto last = lastPressed_.find(key);
      if (last != lastPressed_.end() && last->second == notification.pressed) {
        ADD_FAILURE() << notification.handler << " got " << (notification.pressed ? "P" : "R")
                      << notification.code << " twice in a row";
      }
      lastPressed_[key] = notification.pressed;
    }
  }

  // The component's unregistrations have returned: everything its handlers
  // got is in, and they must get nothing more.
  void unregistered(std::vector<std::string>& handlers) {
    account(fake_java::takeNotifications());
    gone_.insert(handlers.begin(), handlers.end());
    handlers.clear();
  }

  jobject components_[kComponents] = {};
  std::set<int> codes_;
  std::set<std::string> gone_;
  std::map<std::pair<std::string, int>, bool> lastPressed_;
  long notifications_ = 0;
};

TEST_F(X11RegistrationConcurrency, RegistrationsComeAndGoWhileXtDispatches) {
  for (int code : codes_) ASSERT_GT(code, 0);
  std::atomic<bool> stop{false};
  std::atomic<long> focusLosses{0};
  std::thread xtThread([&] {
    while (!stop) {
      for (const Peer& peer : peers) {
        for (unsigned keycode : kKeycodes) dispatchKey(peer.widget, keycode, true);
        dispatchFocusOut(peer.widget);
        ++focusLosses;
        for (unsigned keycode : kKeycodes) dispatchKey(peer.widget, keycode, false);
        dispatchKey(peer.widget, kKeycodes[0], true);
        dispatchKey(peer.widget, kKeycodes[0], false);
      }
    }
  });

  // This thread is the Java thread of the entry points. A component is
  // registered once or twice (stacked), then unregistered as often.
  JNIEnv* env = fake_java::env();
  std::vector<std::string> handlers[kComponents];
  long round = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < deadline) {
    const int i = static_cast<int>(round % kComponents);
    if (handlers[i].empty()) {
      for (int r = 0; r < (round % 4 == 0 ? 2 : 1); ++r) {
        handlers[i].push_back("c" + std::to_string(i) + "." + std::to_string(round) + "." +
                              std::to_string(r));
        registerHandler(env, components_[i], fake_java::newHandler(handlers[i].back()));
      }
    } else {
      for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterHandler(env, components_[i]);
      unregistered(handlers[i]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  xtThread.join();
  for (int i = 0; i < kComponents; ++i) {
    for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterHandler(env, components_[i]);
    unregistered(handlers[i]);
  }

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  EXPECT_EQ(fake_java::liveWeakGlobalRefs(), 0);
  // Every widget was given back: Xt selects the focus changes that only the
  // library's handler asked for no more.
  for (const Peer& peer : peers) EXPECT_EQ(selectedEvents(peer.widget) & FocusChangeMask, 0);
  // The run overlapped registrations with deliveries and focus losses.
  EXPECT_GT(round, 2 * kComponents);
  EXPECT_GT(focusLosses, 0);
  EXPECT_GT(notifications_, 0);
}

}  // namespace
