// Delivery the X11 way in the JDK's VM: a component registered through the
// library's entry points is attached to a widget of real Xt (xt_host.h),
// and the library's Xt handler, called from XtDispatchEvent, reaches the
// handler through the VM saved at registration. Only a thread attached to
// the VM gets an environment, as the Xt dispatch thread of an Xt-based AWT
// is; an unattached one reports nothing and stays unattached. A focus loss
// in between releases the held key once, and no local reference is left on
// the dispatching thread.
// GoogleTest goes before Xlib, whose None and Bool macros would break it.
// clang-format off
#include <gtest/gtest.h>

#include "x11/tests/host/xt_host.h"

#include <ostream>
#include <string>

#include "tests/support/entry_point_calls.h"
#include "java_vm.h"
// clang-format on

namespace {

constexpr char kTestComponent[] = "strokelink/testhandlers/TestComponent";
constexpr unsigned kKeycodeA = 38;  // AC01 in the evdev and XFree86 numberings alike

// A TestComponent that is displayable from the start (a local reference).
jobject shownComponent(JNIEnv* env) {
  jclass components = env->FindClass(kTestComponent);
  if (components == nullptr) return nullptr;
  jmethodID shown =
      env->GetStaticMethodID(components, "shown", "()Lstrokelink/testhandlers/TestComponent;");
  jobject component = env->CallStaticObjectMethod(components, shown);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
  env->DeleteLocalRef(components);
  return component;
}

struct X11Case {
  const char* name;
  bool onMainThread;
  bool attachFirst;  // a native thread attached to the VM, like the AWT's toolkit thread
  const char* expectedEvents;
};

void PrintTo(const X11Case& c, std::ostream* out) { *out << c.name; }

class X11DeliveryTest : public JavaVmTest, public ::testing::WithParamInterface<X11Case> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xtHost::open()) << "no X server (DISPLAY): run under with-xvfb.sh";
    widget_ = xtHost::newWidget("delivery");
  }

  static Widget widget_;
};

Widget X11DeliveryTest::widget_;

// Press A, lose the focus, release A, then a whole stroke of A.
void typeWithFocusLoss(Widget widget) {
  xtHost::dispatchKey(widget, kKeycodeA, true);
  xtHost::dispatchFocusOut(widget);
  xtHost::dispatchKey(widget, kKeycodeA, false);
  xtHost::dispatchKey(widget, kKeycodeA, true);
  xtHost::dispatchKey(widget, kKeycodeA, false);
}

TEST_P(X11DeliveryTest, OnlyAnAttachedThreadGetsAnEnvironmentAndDelivers) {
  const X11Case& c = GetParam();
  JNIEnv* env = mainThreadEnv();
  TestHandler handler("RecordingHandler");
  jobject component = shownComponent(env);
  ASSERT_NE(component, nullptr);
  xtHost::giveWidget(env, component, widget_);
  registerKeyEventHandler(env, component, handler.ref());
  ASSERT_NE(xtHost::selectedEvents(widget_) & FocusChangeMask, 0) << "the widget is not hooked";
  auto onDispatchThread = [&] {
    JNIEnv* ownEnv = attachedEnv();
    const long references = ownEnv != nullptr ? localReferencesOfCurrentThread() : 0;
    typeWithFocusLoss(widget_);
    EXPECT_EQ(attachedEnv(), ownEnv) << "the dispatch must not attach or detach the thread";
    if (ownEnv != nullptr) {
      EXPECT_EQ(localReferencesOfCurrentThread(), references) << "local references left";
    }
  };
  if (c.onMainThread) {
    onDispatchThread();
  } else {
    runOnNativeThread([&] {
      if (c.attachFirst) {
        void* threadEnv = nullptr;
        ASSERT_EQ(testVm()->AttachCurrentThread(&threadEnv, nullptr), JNI_OK);
      }
      onDispatchThread();
    });
  }
  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(xtHost::selectedEvents(widget_) & FocusChangeMask, 0) << "the widget is still hooked";
  xtHost::forgetComponents(env);
  env->DeleteLocalRef(component);
  EXPECT_EQ(handler.takeEvents(), c.expectedEvents);
}

INSTANTIATE_TEST_SUITE_P(EventThreads, X11DeliveryTest,
                         ::testing::Values(X11Case{"MainThread", true, false, "P30 R30 P30 R30"},
                                           X11Case{"AttachedNativeThread", false, true,
                                                   "P30 R30 P30 R30"},
                                           X11Case{"UnattachedNativeThread", false, false, ""}),
                         [](const ::testing::TestParamInfo<X11Case>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
