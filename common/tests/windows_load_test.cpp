// A million key messages through each event path of the Windows core, to a
// real Java handler in the JDK's VM: the subclassed window's procedure on a
// window thread of its own, which never returns to Java (a component that
// refuses the hook), and the AWT's key events carrying the messages, handed
// to the toolkit's listeners (a component with the hook). Whatever
// the library kept per message would show in the figures taken after a
// warm-up and again at the end; they are printed for the record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "vm_figures.h"
#include "win32/subclass.h"

namespace {

// The 32-bit VM runs through qemu, where a million messages would take long.
constexpr long kMessages = sizeof(void*) == 8 ? 1'000'000 : 50'000;

// What a million events may add: every figure but the resident memory must
// come back to where it was; the resident memory may move by what the VM's
// own compilers and collector take, well under a byte per event.
constexpr long kResidentSlackKilobytes = 4096;
constexpr long kHeapSlackBytes = 64 * 1024;

LRESULT CALLBACK componentProc(HWND window, UINT, WPARAM, LPARAM) {
  ++window->defaultCalls;
  return 0;
}

// A figure that could not be taken (-1) would pass the comparisons below.
void expectTaken(const VmFigures& figures, const char* when) {
  EXPECT_GT(figures.residentKilobytes, 0) << when;
  EXPECT_GT(figures.javaHeapBytes, 0) << when;
  EXPECT_GE(figures.globalReferences, 0) << when;
  EXPECT_GE(figures.localReferences, 0) << when;
  EXPECT_GT(figures.fileDescriptors, 0) << when;
}

void expectNothingGrew(const VmFigures& before, const VmFigures& after) {
  expectTaken(before, "before");
  expectTaken(after, "after");
  EXPECT_LE(after.residentKilobytes, before.residentKilobytes + kResidentSlackKilobytes);
  EXPECT_LE(after.javaHeapBytes, before.javaHeapBytes + kHeapSlackBytes);
  EXPECT_EQ(after.globalReferences, before.globalReferences);
  EXPECT_EQ(after.localReferences, before.localReferences);
  EXPECT_EQ(after.fileDescriptors, before.fileDescriptors);
}

class WindowsLoad : public SavedVmTest {
 protected:
  static void expectCounted(const CountingHandler& handler, long cycles) {
    const KeyCycle& cycle = keyCycle();
    EXPECT_EQ(handler.presses(), cycles * cycle.presses);
    EXPECT_EQ(handler.releases(), cycles * cycle.releases);
    EXPECT_EQ(handler.codeSum(), cycles * cycle.codeSum);
  }

  static void report(const std::string& path, const VmFigures& before, const VmFigures& after,
                     std::chrono::steady_clock::duration took) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    std::printf("[ figures  ] %s\n[ figures  ] %ld messages in %lld ms (%.2f us each)\n",
                describeFigures(path, before, after).c_str(), kMessages, static_cast<long long>(ms),
                1000.0 * static_cast<double>(ms) / kMessages);
    std::fflush(stdout);
  }
};

TEST_F(WindowsLoad, AMillionWindowMessagesKeepNothing) {
  JNIEnv* env = mainThreadEnv();
  const KeyCycle& cycle = keyCycle();
  const long cycles = kMessages / static_cast<long>(cycle.steps.size());
  const long warmUpCycles = cycles / 10;
  CountingHandler handler;
  HostWindow window;
  window.proc = componentProc;
  jobject component = componentRefusingTheHook(env);
  giveWindow(env, component, &window);
  registerKeyEventHandler(env, component, handler.ref());
  ASSERT_EQ(window.proc, keyWindowProc);

  auto send = [&window, &cycle](long count) {
    for (long i = 0; i < count; ++i) {
      for (const KeyMessageStep& step : cycle.steps) {
        if (hostWin32::sendMessage(&window, step.message, step.vk, step.lParam) != 0) {
          ADD_FAILURE() << "a key message was not consumed";
          return;
        }
      }
    }
  };
  VmFigures before{};
  VmFigures after{};
  std::chrono::steady_clock::duration took{};
  // The window's thread: attached by the library at its first message, and
  // never back in Java, so nothing frees its local references.
  runOnNativeThread([&] {
    send(warmUpCycles);
    before = takeVmFigures();
    const auto start = std::chrono::steady_clock::now();
    send(cycles);
    took = std::chrono::steady_clock::now() - start;
    after = takeVmFigures();
  });
  report("window messages", before, after, took);

  expectCounted(handler, warmUpCycles + cycles);
  EXPECT_EQ(window.defaultCalls, 0) << "key messages reached the component's own procedure";
  expectNothingGrew(before, after);
  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(window.proc, componentProc);
  env->DeleteLocalRef(component);
}

TEST_F(WindowsLoad, AMillionAwtKeyEventsKeepNothing) {
  JNIEnv* env = mainThreadEnv();
  const KeyCycle& cycle = keyCycle();
  const long cycles = kMessages / static_cast<long>(cycle.steps.size());
  const long warmUpCycles = cycles / 10;
  const int listenersBefore = toolkitListeners(env);
  CountingHandler handler;
  HostWindow window;
  window.proc = componentProc;
  jobject component = shownComponent(env);
  giveWindow(env, component, &window);
  // Today's runtimes: the key messages come inside the AWT's key events; the
  // window itself receives none.
  registerKeyEventHandler(env, component, handler.ref());
  ASSERT_EQ(toolkitListeners(env), listenersBefore + 1);
  jobjectArray events = keyEventsOfCycle(env, component);

  dispatchRounds(env, events, static_cast<int>(warmUpCycles));
  const VmFigures before = takeVmFigures();
  const auto start = std::chrono::steady_clock::now();
  dispatchRounds(env, events, static_cast<int>(cycles));
  const auto took = std::chrono::steady_clock::now() - start;
  const VmFigures after = takeVmFigures();
  report("AWT key events", before, after, took);

  expectCounted(handler, warmUpCycles + cycles);
  expectNothingGrew(before, after);
  env->DeleteGlobalRef(events);
  unregisterKeyEventHandler(env, component);
  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  env->DeleteLocalRef(component);
}

}  // namespace
