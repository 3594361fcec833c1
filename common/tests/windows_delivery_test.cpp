// Delivery the Windows way: the window thread attaches itself to the VM saved
// at registration. Runs on the host against the JDK's VM, to a registration
// on the window-level path (a component that refuses the hook).
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>

#include "common/key_delivery.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/filter_sequences.h"

namespace {

// Stands in for the component's own window procedure and counts each call in defaultCalls, so a
// test can check that key messages were consumed rather than passed on.
LRESULT CALLBACK ownProc(HWND window, UINT, WPARAM, LPARAM) {
  ++window->defaultCalls;
  return 0;
}

// Registrations of the handlers given, each for a component with a window of
// its own; unregistered at the end.
class WindowsDeliveryTest : public SavedVmTest {
 protected:
  // Each registration is undone before the base TearDown, while the saved VM and the main thread's
  // environment are still usable; the global references taken in registerFor are released here.
  void TearDown() override {
    for (jobject component : components_) {
      unregisterKeyEventHandler(mainThreadEnv(), component);
      mainThreadEnv()->DeleteGlobalRef(component);
    }
    SavedVmTest::TearDown();
  }

  // The registration's window.
  HostWindow& registerFor(const TestHandler& handler) {
    JNIEnv* env = mainThreadEnv();
    // A deque is used so that the HostWindow reference handed back stays valid when later
    // registrations add more windows; a vector could move earlier windows.
    windows_.emplace_back();
    HostWindow& window = windows_.back();
    window.proc = ownProc;
    jobject local = componentRefusingTheHook(env);
    // The component is kept as a global reference, because it must outlive the current local frame
    // until TearDown unregisters it.
    components_.push_back(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    giveWindow(env, components_.back(), &window);
    registerKeyEventHandler(env, components_.back(), handler.ref());
    return window;
  }

  static RegistrationId registrationOf(HostWindow& window) {
    // The window's own address serves as its native id, which is how the registration for that
    // window is looked up.
    return registrationOfWindow(
               static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(&window)))
        .id;
  }

 private:
  std::deque<HostWindow> windows_;
  std::vector<jobject> components_;
};

// Deliveries as the window thread makes them: attached to the saved VM.
void deliverKeyPressed(RegistrationId registration, KeyCode code) {
  // attachToSavedVm attaches the calling thread to the VM saved at registration when it is not
  // attached yet; true marks a press and false a release.
  deliverKey(attachToSavedVm(), registration, true, code);
}
void deliverKeyReleased(RegistrationId registration, KeyCode code) {
  deliverKey(attachToSavedVm(), registration, false, code);
}

enum class EventThread { kMain, kFreshNative };

void PrintTo(EventThread thread, std::ostream* out) {
  *out << (thread == EventThread::kMain ? "MainThread" : "FreshNativeThread");
}

class CodeDeliveryTest : public WindowsDeliveryTest,
                         public ::testing::WithParamInterface<EventThread> {};

TEST_P(CodeDeliveryTest, CodesArriveUnchangedAndThreadStaysAttached) {
  TestHandler handler("RecordingHandler");
  const RegistrationId registration = registrationOf(registerFor(handler));
  auto deliverAll = [&registration] {
    // Codes include zero, negative values and both ends of the 16-bit signed range, 32767 and
    // -32768, so any narrowing or sign change would show in the recorded words.
    for (KeyCode code : {29, 101, 240, 255, 1, 0, -1, 32767, -32768}) {
      deliverKeyPressed(registration, code);
      deliverKeyReleased(registration, code);
    }
    EXPECT_TRUE(isAttached()) << "delivery must leave the event thread attached";
  };
  // On a fresh native thread nothing is attached beforehand, so the first delivery has to attach
  // it, and the check inside the lambda confirms it stays attached afterwards.
  if (GetParam() == EventThread::kFreshNative) {
    runOnNativeThread(deliverAll);
  } else {
    deliverAll();
  }
  EXPECT_EQ(handler.takeEvents(),
            "P29 R29 P101 R101 P240 R240 P255 R255 P1 R1 P0 R0 P-1 R-1 P32767 R32767 "
            "P-32768 R-32768");
}

INSTANTIATE_TEST_SUITE_P(EventThreads, CodeDeliveryTest,
                         ::testing::Values(EventThread::kMain, EventThread::kFreshNative),
                         [](const ::testing::TestParamInfo<EventThread>& testCase) {
                           return testCase.param == EventThread::kMain ? "MainThread"
                                                                       : "FreshNativeThread";
                         });

// Handler classes without a usable "notifyKeyPressed" with "(S)V".
class MissingPressMethodTest : public WindowsDeliveryTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingPressMethodTest, ReceivesOnlyReleasesAndLaterEventsStillArrive) {
  TestHandler partial(GetParam());
  TestHandler recording("RecordingHandler");
  const RegistrationId partialRegistration = registrationOf(registerFor(partial));
  const RegistrationId recordingRegistration = registrationOf(registerFor(recording));
  JNIEnv* env = mainThreadEnv();
  // Interleaved with a complete handler: each registration knows its own
  // handler's methods.
  for (KeyCode code : {16, 17, 18}) {
    // The press to the partial handler finds no usable press method; the check that follows makes
    // sure the failed lookup did not leave an exception pending for the next delivery.
    deliverKeyPressed(partialRegistration, code);
    EXPECT_FALSE(env->ExceptionCheck()) << "the failed lookup left an exception pending";
    deliverKeyPressed(recordingRegistration, code);
    deliverKeyReleased(partialRegistration, code);
  }
  // The partial handler records only releases and the recording handler only presses, since each
  // received just one kind of delivery.
  EXPECT_EQ(partial.takeEvents(), "R16 R17 R18");
  EXPECT_EQ(recording.takeEvents(), "P16 P17 P18");
}

INSTANTIATE_TEST_SUITE_P(HandlerClasses, MissingPressMethodTest,
                         ::testing::Values("ReleaseOnlyHandler", "IntPressHandler"),
                         [](const ::testing::TestParamInfo<const char*>& testCase) {
                           return std::string(testCase.param);
                         });

TEST_F(WindowsDeliveryTest, HandlerThatThrowsStillGetsTheNextEvents) {
  TestHandler throwing("ThrowingHandler");
  const RegistrationId registration = registrationOf(registerFor(throwing));
  JNIEnv* env = mainThreadEnv();
  // The handler throws on each call, yet every later press and release still reaches it.
  for (KeyCode code : {30, 31}) {
    deliverKeyPressed(registration, code);
    EXPECT_FALSE(env->ExceptionCheck()) << "the handler's exception was left pending";
    deliverKeyReleased(registration, code);
  }
  EXPECT_EQ(throwing.takeEvents(), "P30 R30 P31 R31");
}

// A stand-in VM that counts the calls of its invocation interface. The
// environment it hands out has no functions at all, so any use of it crashes.
struct FakeVm {
  // attachResult and yieldsEnv decide what fakeAttach returns and hands out; attaches and
  // otherCalls count the calls made.
  jint attachResult = JNI_OK;
  bool yieldsEnv = false;
  int attaches = 0;
  int otherCalls = 0;
  void* lastAttachArgs = nullptr;

  // All entries are zero-initialised, so every function of trapEnv is a null pointer.
  JNINativeInterface_ trapFunctions{};
  JNIEnv trapEnv{&trapFunctions};
  JNIInvokeInterface_ functions{};
  JavaVM vm{&functions};
};

// The invocation functions receive no user data, so they reach the current fake through this
// global, which SetUp sets and TearDown clears.
FakeVm* fakeVm = nullptr;

jint JNICALL fakeAttach(JavaVM*, void** env, void* args) {
  ++fakeVm->attaches;
  fakeVm->lastAttachArgs = args;
  *env = fakeVm->yieldsEnv ? &fakeVm->trapEnv : nullptr;
  return fakeVm->attachResult;
}
// Every invocation function other than attach counts itself in otherCalls and fails.
jint JNICALL fakeOther(JavaVM*) {
  ++fakeVm->otherCalls;
  return JNI_ERR;
}
jint JNICALL fakeGetEnv(JavaVM*, void**, jint) {
  ++fakeVm->otherCalls;
  return JNI_ERR;
}
jint JNICALL fakeAttachAsDaemon(JavaVM*, void**, void*) {
  ++fakeVm->otherCalls;
  return JNI_ERR;
}

struct FakeVmCase {
  const char* name;
  bool vmSaved;
  jint attachResult;
  bool yieldsEnv;
  // With a VM saved, the press and the release each try one attach; with none saved, there is no
  // attempt.
  int expectedAttaches;  // for one press and one release
};

void PrintTo(const FakeVmCase& c, std::ostream* out) { *out << c.name; }

class FakeVmTest : public WindowsDeliveryTest, public ::testing::WithParamInterface<FakeVmCase> {
 protected:
  void SetUp() override {
    WindowsDeliveryTest::SetUp();
    fake_.functions.DestroyJavaVM = fakeOther;
    fake_.functions.AttachCurrentThread = fakeAttach;
    fake_.functions.DetachCurrentThread = fakeOther;
    fake_.functions.GetEnv = fakeGetEnv;
    fake_.functions.AttachCurrentThreadAsDaemon = fakeAttachAsDaemon;
    fakeVm = &fake_;
  }
  void TearDown() override {
    fakeVm = nullptr;
    WindowsDeliveryTest::TearDown();
  }
  FakeVm fake_;
};

// The window thread of a registration finds a VM that gives it no usable
// environment: it stops before using any, and calls nothing but attach.
TEST_P(FakeVmTest, DeliveryStopsBeforeUsingAnyEnvironment) {
  const FakeVmCase& c = GetParam();
  TestHandler handler("RecordingHandler");
  HostWindow& window = registerFor(handler);
  fake_.attachResult = c.attachResult;
  fake_.yieldsEnv = c.yieldsEnv;
  // With a null VM saved, the NoVmSavedYet case has no VM to attach to at all.
  saveVm(c.vmSaved ? &fake_.vm : nullptr);

  // A native thread is used so that delivery must go through AttachCurrentThread instead of
  // reusing an attached environment.
  runOnNativeThread([&window] {
    hostWin32::sendMessage(&window, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
    hostWin32::sendMessage(&window, WM_KEYUP, 'A', keyLParam(0x1E, false));
  });
  // The real VM is saved again before TearDown unregisters through it.
  saveVm(testVm());

  EXPECT_EQ(fake_.attaches, c.expectedAttaches);
  EXPECT_EQ(fake_.otherCalls, 0) << "only AttachCurrentThread may be called; never a detach";
  // AttachCurrentThread must be given null arguments; when no attach happens at all, the field
  // keeps its initial null.
  EXPECT_EQ(fake_.lastAttachArgs, nullptr);
  EXPECT_EQ(handler.takeEvents(), "");
  // Even though no handler ran, the window's own procedure saw none of the key messages.
  EXPECT_EQ(window.defaultCalls, 0) << "key messages are consumed all the same";
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeVmTest,
                         ::testing::Values(FakeVmCase{"AttachFails", true, JNI_ERR, true, 2},
                                           FakeVmCase{"AttachYieldsNoEnv", true, JNI_OK, false, 2},
                                           FakeVmCase{"NoVmSavedYet", false, JNI_OK, true, 0}),
                         [](const ::testing::TestParamInfo<FakeVmCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
