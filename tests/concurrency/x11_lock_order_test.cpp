// The X11 build's lock order against an Xt-based AWT, whose lock is held
// all through an Xt dispatch and is the one JAWT's Lock takes (xt_host.h:
// both are Xt's application lock, as in the Motif AWT). A handler may
// unregister its own component inside its call: on the dispatch thread,
// with the AWT's lock held, it needs the library's registration lock.
// Meanwhile another thread registers a component, or a registered
// component's window changes, which needs JAWT's Lock. The library must not
// hold its registration lock while it waits for the AWT's, or each thread
// waits for the other for ever. The threads are held where the two orders
// cross, so a wrong order deadlocks in every run; a watchdog turns the
// deadlock into a failure.
// GoogleTest goes before Xlib, whose None and Bool macros would break it;
// then xt_host.h, whose x11_headers.h renames Xlib's KeyCode.
// clang-format off
#include <gtest/gtest.h>

#include "x11/tests/host/xt_host.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/awt_hook.h"
#include "common/key_delivery.h"
#include "entry_point_calls.h"
#include "fake_java_vm.h"
// clang-format on

namespace {

constexpr unsigned kKeycodeA = 38;  // AC01 in the evdev and XFree86 numberings alike
constexpr int kCodeA = 30;
// How long a thread waits for the other to reach its point; only a broken
// test (or a wrong order) makes it wait that long.
constexpr auto kGateTimeout = std::chrono::seconds(10);
// Longer than both gates together: past it the threads are deadlocked.
constexpr auto kDeadlockTimeout = std::chrono::seconds(40);

// A flag a thread waits for, with a time limit.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  bool waitOpen(std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Which thread the hooks run on.
thread_local bool onDispatchThread = false;
thread_local bool onOtherThread = false;

// What the other thread does that needs JAWT's Lock.
enum class OtherWork { kRegistration, kWindowChange };

struct LockOrderCase {
  const char* name;
  OtherWork work;
};

void PrintTo(const LockOrderCase& c, std::ostream* out) { *out << c.name; }

NativeWindowId idOf(Widget widget) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(widget));
}

class X11LockOrder : public ::testing::TestWithParam<LockOrderCase> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xtHost::open()) << "no X server (DISPLAY): run under with-xvfb.sh";
    ownWidget_ = xtHost::newWidget("unregistersItself");
    otherWidget_ = xtHost::newWidget("other");
  }

  void SetUp() override {
    fake_java::takeNotifications();
    fake_java::takeViolations();
    own_ = fake_java::newComponent("own");
    other_ = fake_java::newComponent("other");
    xtHost::giveWidget(fake_java::env(), own_, ownWidget_);
    xtHost::giveWidget(fake_java::env(), other_, otherWidget_);
  }

  void TearDown() override {
    fake_java::setHook(fake_java::HookedFunction::kHandlerCall, nullptr);
    xtHost::onAwtLock(nullptr);
    xtHost::forgetComponents(fake_java::env());
  }

  static Widget ownWidget_;
  static Widget otherWidget_;
  jobject own_ = nullptr;
  jobject other_ = nullptr;
};

Widget X11LockOrder::ownWidget_;
Widget X11LockOrder::otherWidget_;

TEST_P(X11LockOrder, HandlerUnregistersItselfWhileAnotherThreadNeedsJawtLock) {
  const LockOrderCase& c = GetParam();
  JNIEnv* env = fake_java::env();
  registerKeyEventHandler(env, own_, fake_java::newHandler("own"));
  ASSERT_NE(xtHost::selectedEvents(ownWidget_) & FocusChangeMask, 0) << "own widget not hooked";
  RegistrationId otherId{-1, 0};
  if (c.work == OtherWork::kWindowChange) {
    registerKeyEventHandler(env, other_, fake_java::newHandler("other"));
    otherId = registrationOfWindow(idOf(otherWidget_)).id;
    ASSERT_NE(otherId.serial, 0u) << "other widget not hooked";
  }

  Gate handlerCalled;  // the dispatch thread is in the handler's call
  Gate otherAtLock;    // the other thread is about to wait in JAWT's Lock
  bool otherReachedLock = false;
  bool handlerReached = false;
  // In the handler's call, on the dispatch thread (which holds the AWT's
  // lock): once the other thread waits for that lock, the handler
  // unregisters its own component.
  fake_java::setHook(fake_java::HookedFunction::kHandlerCall, [&] {
    if (!onDispatchThread || handlerReached) return;
    handlerReached = true;
    handlerCalled.open();
    otherReachedLock = otherAtLock.waitOpen(kGateTimeout);
    unregisterKeyEventHandler(env, own_);
  });
  xtHost::onAwtLock([&] {
    if (onOtherThread) otherAtLock.open();
  });

  std::mutex doneLock;
  std::condition_variable doneChanged;
  int done = 0;
  auto finished = [&] {
    std::lock_guard<std::mutex> guard(doneLock);
    ++done;
    doneChanged.notify_all();
  };
  std::thread dispatcher([&] {
    onDispatchThread = true;
    xtHost::dispatchKey(ownWidget_, kKeycodeA, true);
    finished();
  });
  std::thread other([&] {
    onOtherThread = true;
    // Only once the handler is in its call: the AWT's lock is held.
    handlerCalled.waitOpen(kGateTimeout);
    if (c.work == OtherWork::kRegistration) {
      registerKeyEventHandler(env, other_, fake_java::newHandler("other"));
    } else {
      onHookWindowChanged(env, nullptr, otherId.slot, static_cast<jlong>(otherId.serial), other_,
                          JNI_TRUE);
    }
    finished();
  });
  {
    std::unique_lock<std::mutex> guard(doneLock);
    if (!doneChanged.wait_for(guard, kDeadlockTimeout, [&] { return done == 2; })) {
      // The threads cannot be joined, nor the process left with them.
      ADD_FAILURE() << "deadlock: the handler, unregistering its component on the dispatch "
                       "thread (which holds the AWT's lock), and the other thread, in JAWT's "
                       "Lock, still wait for each other after "
                    << kDeadlockTimeout.count() << " s";
      std::fflush(stdout);
      std::_Exit(EXIT_FAILURE);
    }
  }
  dispatcher.join();
  other.join();
  fake_java::setHook(fake_java::HookedFunction::kHandlerCall, nullptr);
  xtHost::onAwtLock(nullptr);

  // Else the threads did not cross where the orders meet: nothing was tested.
  EXPECT_TRUE(handlerReached) << "the handler was not called";
  EXPECT_TRUE(otherReachedLock) << "the other thread did not reach JAWT's Lock during the call";
  EXPECT_EQ(fake_java::takeNotifications(),
            std::vector<fake_java::Notification>{fake_java::pressed("own", kCodeA)});
  // Both took effect: the own component is given back, the other reports.
  EXPECT_EQ(xtHost::selectedEvents(ownWidget_) & FocusChangeMask, 0) << "own widget still hooked";
  xtHost::dispatchKey(ownWidget_, kKeycodeA, false);
  xtHost::dispatchKey(otherWidget_, kKeycodeA, true);
  xtHost::dispatchKey(otherWidget_, kKeycodeA, false);
  EXPECT_EQ(fake_java::takeNotifications(),
            (std::vector<fake_java::Notification>{fake_java::pressed("other", kCodeA),
                                                  fake_java::released("other", kCodeA)}));
  unregisterKeyEventHandler(env, other_);
  EXPECT_EQ(xtHost::selectedEvents(otherWidget_) & FocusChangeMask, 0);
  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
}

INSTANTIATE_TEST_SUITE_P(OtherThread, X11LockOrder,
                         ::testing::Values(LockOrderCase{"Registration", OtherWork::kRegistration},
                                           LockOrderCase{"WindowChange", OtherWork::kWindowChange}),
                         [](const ::testing::TestParamInfo<LockOrderCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
