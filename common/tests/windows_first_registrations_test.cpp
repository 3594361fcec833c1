// The first registrations of a process, made by several threads at the same
// moment: each must get the AWT hook and report, whichever thread happens to
// set up the hook's class and however long that takes. Run alone, in fresh
// processes (ctest windows_jvm.first_registrations): only the first
// registrations of a process race that set-up.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/filter_sequences.h"

namespace {

constexpr int kThreads = 8;

class FirstRegistrations : public SavedVmTest {};

TEST_F(FirstRegistrations, EightThreadsAtOnceAllReport) {
  JNIEnv* env = mainThreadEnv();
  HostWindow windows[kThreads];
  jobject components[kThreads];
  std::vector<std::unique_ptr<TestHandler>> handlers;
  for (int i = 0; i < kThreads; ++i) {
    jobject local = shownComponent(env);
    components[i] = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    giveWindow(env, components[i], &windows[i]);
    handlers.push_back(std::make_unique<TestHandler>("RecordingHandler"));
  }

  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      JNIEnv* threadEnv = nullptr;
      ASSERT_EQ(testVm()->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr),
                JNI_OK);
      // Every thread is attached before any registers: they start together.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      registerKeyEventHandler(threadEnv, components[i], handlers[i]->ref());
      testVm()->DetachCurrentThread();
    });
  }
  for (std::thread& thread : threads) thread.join();

  const LPARAM scanA = keyLParam(0x1E, false);
  for (int i = 0; i < kThreads; ++i) {
    dispatchKeyMessage(env, components[i], WM_KEYDOWN, 'A', scanA);
    dispatchKeyMessage(env, components[i], WM_KEYUP, 'A', scanA);
    EXPECT_EQ(handlers[i]->takeEvents(), "P30 R30") << "registration " << i;
  }
  for (jobject component : components) {
    unregisterKeyEventHandler(env, component);
    env->DeleteGlobalRef(component);
  }
}

}  // namespace
