// Handlers that are not what the contract asks for, registered for a
// component of the Windows core in the JDK's VM, with keys coming through the
// window procedure (a component that refuses the hook) or through the AWT's
// key events (a component with the hook): a notifyKeyPressed of another
// signature or none, one that throws, one that unregisters its own component
// from inside notifyKeyPressed. Each gets what the README's "Bad input" list
// says, and the VM runs on with no exception pending and no JNI complaint.
#include <gtest/gtest.h>

#include <string>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/subclass.h"

namespace {

constexpr WPARAM kVkA = 'A';
constexpr LPARAM kScanA = 0x1E << 16 | 1;

enum class Route { kWindowMessages, kAwtKeyEvents };

struct BadHandler {
  const char* handlerClass;  // in strokelink.testhandlers
  const char* twoStrokesOfA;
  bool staysRegistered;
};

void PrintTo(const BadHandler& c, std::ostream* out) { *out << c.handlerClass; }

LRESULT CALLBACK componentProc(HWND window, UINT, WPARAM, LPARAM) {
  ++window->defaultCalls;
  return 0;
}

// The component whose handler may unregister it from inside its call.
jobject unregisteredFromHandler = nullptr;

void JNICALL unregisterOwnComponent(JNIEnv* env, jobject) {
  if (unregisteredFromHandler != nullptr) unregisterKeyEventHandler(env, unregisteredFromHandler);
}

class BadHandlers : public SavedVmTest,
                    public ::testing::WithParamInterface<std::tuple<BadHandler, Route>> {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    JNIEnv* env = mainThreadEnv();
    jclass handlerClass = env->FindClass("strokelink/testhandlers/UnregisteringHandler");
    ASSERT_NE(handlerClass, nullptr);
    const JNINativeMethod natives[] = {{const_cast<char*>("unregisterOwnComponent"),
                                        const_cast<char*>("()V"),
                                        reinterpret_cast<void*>(&unregisterOwnComponent)}};
    ASSERT_EQ(env->RegisterNatives(handlerClass, natives, 1), JNI_OK);
    env->DeleteLocalRef(handlerClass);
  }

  void TearDown() override {
    mainThreadEnv()->DeleteGlobalRef(unregisteredFromHandler);
    unregisteredFromHandler = nullptr;
    SavedVmTest::TearDown();
  }
};

TEST_P(BadHandlers, GetWhatTheContractSaysAndLeaveTheVmRunning) {
  const auto& [c, route] = GetParam();
  JNIEnv* env = mainThreadEnv();
  TestHandler handler(c.handlerClass);
  ASSERT_NE(handler.ref(), nullptr);
  HostWindow window;
  window.proc = componentProc;
  const bool hooked = route == Route::kAwtKeyEvents;
  jobject component = hooked ? shownComponent(env) : componentRefusingTheHook(env);
  giveWindow(env, component, &window);
  const int listeners = toolkitListeners(env);
  // Global: the handler's native call runs in a frame of its own.
  unregisteredFromHandler = env->NewGlobalRef(component);
  registerKeyEventHandler(env, component, handler.ref());

  const UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP};
  for (UINT message : messages) {
    if (route == Route::kWindowMessages) {
      hostWin32::sendMessage(&window, message, kVkA, kScanA);
    } else {
      dispatchKeyMessage(env, component, message, kVkA, kScanA);
    }
    ASSERT_FALSE(env->ExceptionCheck()) << "an exception was left pending";
  }
  EXPECT_EQ(handler.takeEvents(), c.twoStrokesOfA);
  if (route == Route::kWindowMessages) {
    // Key messages go to the component's own procedure once the window is
    // unregistered, and never while it is registered.
    EXPECT_EQ(window.defaultCalls, c.staysRegistered ? 0 : 3);
  }
  // Only the window-level path subclasses the window.
  EXPECT_EQ(window.proc == keyWindowProc, !hooked && c.staysRegistered);
  EXPECT_EQ(toolkitListeners(env), listeners + (hooked && c.staysRegistered ? 1 : 0));

  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_EQ(toolkitListeners(env), listeners);
  env->DeleteLocalRef(component);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, BadHandlers,
    ::testing::Combine(::testing::Values(BadHandler{"RecordingHandler", "P30 R30 P30 R30", true},
                                         BadHandler{"IntPressHandler", "R30 R30", true},
                                         BadHandler{"ReleaseOnlyHandler", "R30 R30", true},
                                         BadHandler{"ThrowingHandler", "P30 R30 P30 R30", true},
                                         BadHandler{"UnregisteringHandler", "P30", false}),
                       ::testing::Values(Route::kWindowMessages, Route::kAwtKeyEvents)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).handlerClass) +
             (std::get<1>(param.param) == Route::kWindowMessages ? "_WindowMessages"
                                                                 : "_AwtKeyEvents");
    });

}  // namespace
