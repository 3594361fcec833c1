// The X11 build's table under concurrency, against the fake Java VM and an X
// server of its own (the test runs under with-xvfb.sh): one thread registers
// and unregisters components the way the entry points do, AWT windows and Xt
// widgets alike, reading the keycode map from the server at each
// registration, while an AWT event dispatch thread and an Xt dispatch thread
// deliver key events of the same components as onAwtKeyEvent and the Xt
// event handler do. Worth most under ThreadSanitizer (the linux-x64-tsan
// preset), but its checks hold in every build.
// GoogleTest goes before Xlib, whose None and Bool macros would break it;
// then x11_headers.h, which renames Xlib's KeyCode.
// clang-format off
#include <gtest/gtest.h>

#include "x11/x11_headers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_java_vm.h"
#include "x11/event_delivery.h"
#include "x11/handler_map.h"
#include "x11/keycode_map.h"
#include "x11_registration.h"
// clang-format on

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(1000);
constexpr int kComponents = 3;
// AC01 (A) and LCTL have these keycodes in the evdev and XFree86 numberings
// alike; AC02 (S) too, and 105 is evdev's right Ctrl (XFree86's keypad
// divide).
constexpr unsigned kAwtKeycodes[] = {38, 37};
constexpr unsigned kXtKeycodes[] = {39, 105};

Window windowOf(int i) { return static_cast<Window>(0x400001 + i); }

// Stands for the widgets: the table only compares them.
std::uint64_t widgetStorage[kComponents];
Widget widgetOf(int i) { return reinterpret_cast<Widget>(&widgetStorage[i]); }

// onAwtKeyEvent and the Xt event handler, from the raw keycode on.
void deliverAwtKeyEvent(JNIEnv* env, Window window, unsigned keycode, bool pressed) {
  const KeyCode code = keyCodeForXKeycode(keycode);
  if (code <= 0) return;
  deliverToHandler(env, pinHandlerForWindow(env, window), pressed, code);
}

void deliverXtKeyEvent(JNIEnv* env, Widget widget, unsigned keycode, bool pressed) {
  const KeyCode code = keyCodeForXKeycode(keycode);
  if (code <= 0) return;
  deliverToHandler(env, pinHandlerForWidget(env, widget), pressed, code);
}

bool hasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

class HandlerMapConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_java::takeNotifications();
    fake_java::takeViolations();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY): run under with-xvfb.sh";
    // A registration has read the server's map before any key arrives.
    updateKeycodeMap(display_);
    for (unsigned keycode : kAwtKeycodes) awtCodes_.push_back(keyCodeForXKeycode(keycode));
    for (unsigned keycode : kXtKeycodes) xtCodes_.push_back(keyCodeForXKeycode(keycode));
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  static bool contains(const std::vector<int>& codes, int code) {
    for (int c : codes) {
      if (c == code) return true;
    }
    return false;
  }

  // Each path's codes must reach only handlers registered for that path, and
  // none a handler whose unregistration has returned.
  void account(const std::vector<fake_java::Notification>& notifications) {
    for (const fake_java::Notification& notification : notifications) {
      if (gone_.count(notification.handler) != 0) {
        ADD_FAILURE() << notification.handler << " called after its unregistration returned";
      }
      if (contains(awtCodes_, notification.code) && hasPrefix(notification.handler, "awt")) {
        ++awtNotifications_;
      } else if (contains(xtCodes_, notification.code) && hasPrefix(notification.handler, "xt")) {
        ++xtNotifications_;
      } else {
        ADD_FAILURE() << "code " << notification.code << " to " << notification.handler;
      }
    }
  }

  // The component's unregistrations have returned: everything its handlers
  // got is in, and they must get nothing more.
  void unregistered(std::vector<std::string>& handlers) {
    account(fake_java::takeNotifications());
    gone_.insert(handlers.begin(), handlers.end());
    handlers.clear();
  }

  Display* display_ = nullptr;
  std::set<std::string> gone_;
  std::vector<int> awtCodes_;
  std::vector<int> xtCodes_;
  long awtNotifications_ = 0;
  long xtNotifications_ = 0;
};

TEST_F(HandlerMapConcurrency, RegistrationsComeAndGoWhileBothPathsDeliver) {
  // The two paths' codes tell their notifications apart.
  for (int code : awtCodes_) {
    ASSERT_GT(code, 0);
    ASSERT_FALSE(contains(xtCodes_, code)) << code;
  }
  for (int code : xtCodes_) ASSERT_GT(code, 0);

  std::atomic<bool> stop{false};
  std::thread awtThread([&] {
    JNIEnv* env = fake_java::env();
    while (!stop) {
      for (int i = 0; i < kComponents; ++i) {
        for (unsigned keycode : kAwtKeycodes) {
          deliverAwtKeyEvent(env, windowOf(i), keycode, true);
          deliverAwtKeyEvent(env, windowOf(i), keycode, false);
        }
      }
    }
  });
  std::thread xtThread([&] {
    JNIEnv* env = fake_java::env();
    while (!stop) {
      for (int i = 0; i < kComponents; ++i) {
        for (unsigned keycode : kXtKeycodes) {
          deliverXtKeyEvent(env, widgetOf(i), keycode, true);
          deliverXtKeyEvent(env, widgetOf(i), keycode, false);
        }
      }
    }
  });

  // This thread is the Java thread of the entry points. A component is
  // registered once or twice (stacked), then unregistered as often.
  JNIEnv* env = fake_java::env();
  std::vector<std::string> windowHandlers[kComponents];
  std::vector<std::string> widgetHandlers[kComponents];
  long round = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < deadline) {
    const int i = static_cast<int>(round % kComponents);
    const int times = round % 4 == 0 ? 2 : 1;
    const std::string suffix = std::to_string(i) + "." + std::to_string(round) + ".";
    if (windowHandlers[i].empty()) {
      for (int r = 0; r < times; ++r) {
        windowHandlers[i].push_back("awt" + suffix + std::to_string(r));
        registerAwtWindow(env, display_, windowOf(i),
                          fake_java::newHandler(windowHandlers[i].back()));
      }
    } else {
      for (std::size_t r = 0; r < windowHandlers[i].size(); ++r)
        unregisterAwtWindow(env, windowOf(i));
      unregistered(windowHandlers[i]);
    }
    if (widgetHandlers[i].empty()) {
      for (int r = 0; r < times; ++r) {
        widgetHandlers[i].push_back("xt" + suffix + std::to_string(r));
        registerXtWidget(env, display_, widgetOf(i),
                         fake_java::newHandler(widgetHandlers[i].back()));
      }
    } else {
      for (std::size_t r = 0; r < widgetHandlers[i].size(); ++r)
        unregisterXtWidget(env, widgetOf(i));
      unregistered(widgetHandlers[i]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  awtThread.join();
  xtThread.join();
  for (int i = 0; i < kComponents; ++i) {
    for (std::size_t r = 0; r < windowHandlers[i].size(); ++r)
      unregisterAwtWindow(env, windowOf(i));
    unregistered(windowHandlers[i]);
    for (std::size_t r = 0; r < widgetHandlers[i].size(); ++r) unregisterXtWidget(env, widgetOf(i));
    unregistered(widgetHandlers[i]);
  }

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  // Nothing is left in the table: a lookup finds no handler.
  JNIEnv* check = fake_java::env();
  for (int i = 0; i < kComponents; ++i) {
    EXPECT_EQ(pinHandlerForWindow(check, windowOf(i)).local, nullptr);
    EXPECT_EQ(pinHandlerForWidget(check, widgetOf(i)).local, nullptr);
  }
  // The run overlapped registrations with deliveries on both paths.
  EXPECT_GT(round, 2 * kComponents);
  EXPECT_GT(awtNotifications_, 0);
  EXPECT_GT(xtNotifications_, 0);
}

}  // namespace
