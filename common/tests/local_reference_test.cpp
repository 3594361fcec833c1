// The window thread never returns to Java, so nothing frees the local
// references it creates: the window-level path (a registration whose
// component refuses the hook) must leave none behind, whatever the handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/filter_sequences.h"

namespace {

struct LeakCase {
  const char* handlerClass;
  int pressReleasePairs;
  long expectedEvents;  // what the handler records
};

void PrintTo(const LeakCase& c, std::ostream* out) { *out << c.handlerClass; }

long countEvents(const std::string& events) {
  if (events.empty()) return 0;
  return 1 + static_cast<long>(std::count(events.begin(), events.end(), ' '));
}

class LocalReferenceTest : public SavedVmTest, public ::testing::WithParamInterface<LeakCase> {};

LRESULT CALLBACK ownProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_P(LocalReferenceTest, DeliveriesOnAnAttachedThreadKeepNoLocalReferences) {
  const LeakCase& c = GetParam();
  JNIEnv* env = mainThreadEnv();
  TestHandler handler(c.handlerClass);
  HostWindow window;
  window.proc = ownProc;
  jobject component = componentRefusingTheHook(env);
  giveWindow(env, component, &window);
  registerKeyEventHandler(env, component, handler.ref());
  const LPARAM space = keyLParam(0x39, false);
  runOnNativeThread([&] {
    ASSERT_NE(attachToSavedVm(), nullptr);
    // The first message looks the handler's methods up.
    hostWin32::sendMessage(&window, WM_KEYUP, ' ', space);
    long before = localReferencesOfCurrentThread();
    ASSERT_GE(before, 0);
    for (int i = 0; i < c.pressReleasePairs; ++i) {
      hostWin32::sendMessage(&window, WM_KEYDOWN, ' ', space);
      hostWin32::sendMessage(&window, WM_KEYUP, ' ', space);
    }
    // A focus loss with a key held releases it.
    hostWin32::sendMessage(&window, WM_KEYDOWN, ' ', space);
    hostWin32::sendMessage(&window, WM_KILLFOCUS, 0, 0);
    long after = localReferencesOfCurrentThread();
    EXPECT_EQ(after, before);
    // The count does see a reference this thread keeps.
    attachedEnv()->NewLocalRef(handler.ref());
    EXPECT_EQ(localReferencesOfCurrentThread(), after + 1);
  });
  // The first release with the press the handler never saw, and the press
  // and release at the focus loss.
  EXPECT_EQ(countEvents(handler.takeEvents()), c.expectedEvents);
  unregisterKeyEventHandler(env, component);
  env->DeleteLocalRef(component);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, LocalReferenceTest,
    ::testing::Values(LeakCase{"RecordingHandler", 50000, 100004},  // 100,000 deliveries
                      LeakCase{"ReleaseOnlyHandler", 1000, 1002},   // a failed lookup
                      LeakCase{"ThrowingHandler", 1000, 2004}),     // handler exceptions
    [](const ::testing::TestParamInfo<LeakCase>& testCase) {
      return std::string(testCase.param.handlerClass);
    });

}  // namespace
