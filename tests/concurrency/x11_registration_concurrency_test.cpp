// The X11 build's registrations under concurrency, against the fake Java VM,
// real Xt on an X server of its own (the test runs under with-xvfb.sh) and
// the AWT native interface of an Xt-based AWT (xt_host.h): one thread registers and unregisters
// components through the library's entry points (each registration reads
// the server's keymap and hooks the component's widget, each unregistration
// takes the library's Xt handler off again), while an Xt dispatch thread
// hands key presses, releases and focus losses of the same widgets to
// XtDispatchEvent, which calls the library's Xt handler. Worth most under
// ThreadSanitizer (the linux-x64-tsan preset), but its checks hold in every
// build.
// GoogleTest goes before Xlib, whose None and Bool macros would break it;
// then xt_host.h, whose x11_headers.h renames Xlib's KeyCode.
// clang-format off
#include <gtest/gtest.h>

#include "x11/tests/host/xt_host.h"

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "entry_point_calls.h"
#include "fake_java_vm.h"
// clang-format on

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(1000);
constexpr int kComponents = 3;
// AC01 (A) and AC02 (S) have these keycodes in the evdev and XFree86
// numberings alike, and report these codes.
constexpr unsigned kKeycodes[] = {38, 39};
const std::set<int> kCodes{30, 31};

Widget widgets[kComponents];

class X11RegistrationConcurrency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xtHost::open()) << "no X server (DISPLAY): run under with-xvfb.sh";
    for (int i = 0; i < kComponents; ++i) {
      widgets[i] = xtHost::newWidget(("component" + std::to_string(i)).c_str());
    }
  }

  void SetUp() override {
    fake_java::takeNotifications();
    fake_java::takeViolations();
    for (int i = 0; i < kComponents; ++i) {
      components_[i] = fake_java::newComponent("component " + std::to_string(i));
      xtHost::giveWidget(fake_java::env(), components_[i], widgets[i]);
    }
  }

  void TearDown() override { xtHost::forgetComponents(fake_java::env()); }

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
      seenCodes_.insert(notification.code);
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
  std::set<std::string> gone_;
  std::map<std::pair<std::string, int>, bool> lastPressed_;
  long notifications_ = 0;
  std::set<int> seenCodes_;
};

TEST_F(X11RegistrationConcurrency, RegistrationsComeAndGoWhileXtDispatches) {
  std::atomic<bool> stop{false};
  std::atomic<long> focusLosses{0};
  std::thread xtThread([&] {
    while (!stop) {
      for (Widget widget : widgets) {
        for (unsigned keycode : kKeycodes) xtHost::dispatchKey(widget, keycode, true);
        xtHost::dispatchFocusOut(widget);
        ++focusLosses;
        for (unsigned keycode : kKeycodes) xtHost::dispatchKey(widget, keycode, false);
        xtHost::dispatchKey(widget, kKeycodes[0], true);
        xtHost::dispatchKey(widget, kKeycodes[0], false);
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
        registerKeyEventHandler(env, components_[i], fake_java::newHandler(handlers[i].back()));
      }
    } else {
      for (std::size_t r = 0; r < handlers[i].size(); ++r)
        unregisterKeyEventHandler(env, components_[i]);
      unregistered(handlers[i]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  xtThread.join();
  for (int i = 0; i < kComponents; ++i) {
    for (std::size_t r = 0; r < handlers[i].size(); ++r)
      unregisterKeyEventHandler(env, components_[i]);
    unregistered(handlers[i]);
  }

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  xtHost::forgetComponents(env);
  EXPECT_EQ(fake_java::liveWeakGlobalRefs(), 0);
  // Every widget was given back: Xt selects the focus changes that only the
  // library's handler asked for no more.
  for (Widget widget : widgets) EXPECT_EQ(xtHost::selectedEvents(widget) & FocusChangeMask, 0);
  // The run overlapped registrations with deliveries and focus losses.
  EXPECT_GT(round, 2 * kComponents);
  EXPECT_GT(focusLosses, 0);
  EXPECT_GT(notifications_, 0);
  EXPECT_EQ(seenCodes_, kCodes) << "the codes reported";
}

}  // namespace
