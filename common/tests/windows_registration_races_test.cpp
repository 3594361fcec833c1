// Races between registrations, unregistrations and the component's own life,
// played in a fixed order: a Gate holds one thread at the point where the
// race hurt while the test's other thread goes ahead. The library may make
// the other thread wait instead (the gate lets the held one go after a
// while), but it must lose and leak nothing.
#include <gtest/gtest.h>

#include <thread>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/filter_sequences.h"

namespace {

constexpr char kGate[] = "strokelink/testhandlers/Gate";
constexpr char kGated[] = "strokelink/testhandlers/GatedComponent";

class RegistrationRaces : public SavedVmTest {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    env = mainThreadEnv();
    listenersBefore = toolkitListeners(env);
  }

  // A new gate that holds its thread for at most a second: a global reference.
  jobject newGate() {
    jclass gates = env->FindClass(kGate);
    jobject gate = env->NewObject(gates, env->GetMethodID(gates, "<init>", "(J)V"), jlong{1000});
    jobject global = env->NewGlobalRef(gate);
    env->DeleteLocalRef(gate);
    env->DeleteLocalRef(gates);
    return global;
  }

  bool awaitReached(jobject gate) {
    jclass gates = env->FindClass(kGate);
    const bool reached =
        env->CallBooleanMethod(gate, env->GetMethodID(gates, "awaitReached", "()Z")) != JNI_FALSE;
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(gates);
    return reached;
  }

  void open(jobject gate) {
    jclass gates = env->FindClass(kGate);
    env->CallVoidMethod(gate, env->GetMethodID(gates, "open", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(gates);
  }

  // A GatedComponent made by the named factory, as a global reference.
  jobject gatedComponent(const char* factory, jobject gate) {
    jclass gated = env->FindClass(kGated);
    jobject local = env->CallStaticObjectMethod(
        gated,
        env->GetStaticMethodID(gated, factory,
                               "(Lstrokelink/testhandlers/Gate;)Lstrokelink/testhandlers/"
                               "GatedComponent;"),
        gate);
    EXPECT_FALSE(env->ExceptionCheck());
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    env->DeleteLocalRef(gated);
    return global;
  }

  // Runs body on a thread attached to the VM.
  static std::thread onJavaThread(std::function<void(JNIEnv*)> body) {
    return std::thread([body] {
      JNIEnv* threadEnv = nullptr;
      testVm()->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr);
      body(threadEnv);
      testVm()->DetachCurrentThread();
    });
  }

  JNIEnv* env = nullptr;
  int listenersBefore = 0;
};

const LPARAM kScanA = keyLParam(0x1E, false);

// A registration's slot is freed and taken by another registration while the
// first is still attaching its hook: the first must not take the second's
// place (it once overwrote the second's hook and then cleared it, leaving
// the second with no key and no focus loss ever).
TEST_F(RegistrationRaces, SlotTakenAgainWhileTheFirstAttachesItsHook) {
  HostWindow firstWindow;
  HostWindow thirdWindow;
  jobject gate = newGate();
  jobject first = gatedComponent("heldAtRegistration", gate);
  giveWindow(env, first, &firstWindow);
  jobject local = shownComponent(env);
  jobject third = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  giveWindow(env, third, &thirdWindow);
  TestHandler firstHandler("RecordingHandler");
  TestHandler thirdHandler("RecordingHandler");
  jobject firstHandlerRef = firstHandler.ref();

  std::thread registering = onJavaThread(
      [&](JNIEnv* threadEnv) { registerKeyEventHandler(threadEnv, first, firstHandlerRef); });
  ASSERT_TRUE(awaitReached(gate));
  // The first registration has its slot and waits at its hook: it is ended,
  // and its slot taken, before it goes on.
  std::thread other = onJavaThread([&](JNIEnv* threadEnv) {
    unregisterKeyEventHandler(threadEnv, first);
    registerKeyEventHandler(threadEnv, third, thirdHandler.ref());
  });
  other.join();
  open(gate);
  registering.join();

  dispatchKeyMessage(env, third, WM_KEYDOWN, 'A', kScanA);
  dispatchKeyMessage(env, third, WM_KEYUP, 'A', kScanA);
  EXPECT_EQ(thirdHandler.takeEvents(), "P30 R30");
  dispatchKeyMessage(env, third, WM_KEYDOWN, 'A', kScanA);
  dispatchFocusLost(env, third, nullptr);
  EXPECT_EQ(thirdHandler.takeEvents(), "P30 R30") << "the focus loss";
  dispatchKeyMessage(env, first, WM_KEYDOWN, 'A', kScanA);
  EXPECT_EQ(firstHandler.takeEvents(), "") << "the unregistered one";

  unregisterKeyEventHandler(env, third);
  unregisterKeyEventHandler(env, first);
  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  env->DeleteGlobalRef(third);
  env->DeleteGlobalRef(first);
  env->DeleteGlobalRef(gate);
}

// The component is shown on one thread while it is unregistered on another:
// the hierarchy event under way when the registration ends must not count
// the hook displayable again (the toolkit listener then stayed for good,
// keeping the library's class loader).
TEST_F(RegistrationRaces, ShownWhileUnregistered) {
  HostWindow window;
  jobject gate = newGate();
  jobject component = gatedComponent("heldAtHierarchyChange", gate);
  giveWindow(env, component, &window);
  TestHandler handler("RecordingHandler");
  registerKeyEventHandler(env, component, handler.ref());

  std::thread showing =
      onJavaThread([&](JNIEnv* threadEnv) { setDisplayable(threadEnv, component, true); });
  ASSERT_TRUE(awaitReached(gate));
  std::thread unregistering =
      onJavaThread([&](JNIEnv* threadEnv) { unregisterKeyEventHandler(threadEnv, component); });
  unregistering.join();
  open(gate);
  showing.join();

  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  dispatchKeyMessage(env, component, WM_KEYDOWN, 'A', kScanA);
  EXPECT_EQ(handler.takeEvents(), "");
  env->DeleteGlobalRef(component);
  env->DeleteGlobalRef(gate);
}

}  // namespace
