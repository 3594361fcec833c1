// Registrations come and go on one thread while key events reach the same
// components on others: the subclassed windows' messages on their window
// thread (components that refuse the hook), the AWT's key events on another
// thread (components with the hook), or both at once (one component of
// each kind, each getting both). Each registration has a handler of its
// own, told right after its unregistration returned; it must get no call
// from then on, which is checked again once the dispatching threads have
// stopped, with every handler still held. At the end nothing may be left
// behind: no handler reference, no toolkit listener, no subclass.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "vm_figures.h"

namespace {

// The 32-bit VM runs through qemu: a shorter run.
constexpr auto kRunTime = std::chrono::milliseconds(sizeof(void*) == 8 ? 1500 : 500);
constexpr long kMinRegistrations = 10;
constexpr int kComponents = 2;
// Each handler call takes a few microseconds: an unregistration that does
// not wait for a call under way would return in the middle of it.
constexpr int kSpinsPerCall = 100;
constexpr UINT kProbeMessage = 0x8000 + 9;  // WM_APP + 9: never a key message

std::atomic<long> componentKeyMessages{0};
std::atomic<long> componentProbes{0};

// The component's own procedure: sees key messages only while the window is
// not subclassed, and every other message always.
LRESULT CALLBACK componentProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == kProbeMessage) {
    ++componentProbes;
  } else {
    ++componentKeyMessages;
  }
  return 0;
}

struct Dispatchers {
  const char* name;
  bool windowMessages;
  bool awtKeyEvents;
};

void PrintTo(const Dispatchers& dispatchers, std::ostream* out) { *out << dispatchers.name; }

class WindowsConcurrency : public SavedVmTest, public ::testing::WithParamInterface<Dispatchers> {};

// The component of the i-th window: one that refuses the hook where the
// window's messages are dispatched (the first of two when both are).
jobject newComponentFor(JNIEnv* env, const Dispatchers& dispatchers, int i) {
  const bool windowLevel = dispatchers.windowMessages && (!dispatchers.awtKeyEvents || i == 0);
  return windowLevel ? componentRefusingTheHook(env) : shownComponent(env);
}

// A thread attached to the VM for its whole life, as a Java thread is.
void runAttached(const std::function<void()>& body) {
  JNIEnv* env = nullptr;
  testVm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  body();
  testVm()->DetachCurrentThread();
}

TEST_P(WindowsConcurrency, NoHandlerIsCalledAfterItsUnregistration) {
  const Dispatchers& dispatchers = GetParam();
  JNIEnv* env = mainThreadEnv();
  componentKeyMessages = 0;
  componentProbes = 0;
  HostWindow windows[kComponents];
  jobject components[kComponents];
  jobjectArray events[kComponents];
  for (int i = 0; i < kComponents; ++i) {
    windows[i].proc = componentProc;
    jobject component = newComponentFor(env, dispatchers, i);
    components[i] = env->NewGlobalRef(component);
    env->DeleteLocalRef(component);
    giveWindow(env, components[i], &windows[i]);
    events[i] = keyEventsOfCycle(env, components[i]);
  }
  // A first registration brings in what the library keeps for good: the
  // hook's class.
  {
    CountingHandler first;
    registerKeyEventHandler(env, components[0], first.ref());
    unregisterKeyEventHandler(env, components[0]);
  }
  const int listenersBefore = toolkitListeners(env);
  const VmFigures before = takeVmFigures();

  std::atomic<bool> stop{false};
  std::atomic<long> probesSent{0};
  std::atomic<long> rounds{0};
  std::vector<std::thread> threads;
  if (dispatchers.windowMessages) {
    threads.emplace_back([&] {
      runAttached([&] {
        while (!stop) {
          for (HostWindow& window : windows) {
            for (const KeyMessageStep& step : keyCycle().steps) {
              hostWin32::sendMessage(&window, step.message, step.vk, step.lParam);
            }
            hostWin32::sendMessage(&window, kProbeMessage, 0, 0);
            ++probesSent;
          }
          ++rounds;
          // A window thread waits for its next message now and then.
          std::this_thread::yield();
        }
      });
    });
  }
  if (dispatchers.awtKeyEvents) {
    threads.emplace_back([&] {
      runAttached([&] {
        JNIEnv* awtEnv = attachedEnv();
        while (!stop) {
          for (jobjectArray componentEvents : events) dispatchRounds(awtEnv, componentEvents, 4);
          ++rounds;
          std::this_thread::yield();
        }
      });
    });
  }

  long registrations = 0;
  long delivered = 0;
  long lateCalls = 0;
  std::vector<jweak> sampled;
  std::vector<std::unique_ptr<CountingHandler>> held;
  std::thread registrationThread([&] {
    runAttached([&] {
      JNIEnv* registrationEnv = attachedEnv();
      const auto start = std::chrono::steady_clock::now();
      // The run's time and a few rounds, or four times as long on a machine
      // too busy for the rounds.
      auto enough = [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return elapsed >= kRunTime &&
               (registrations >= kMinRegistrations || elapsed >= 4 * kRunTime);
      };
      while (!enough()) {
        const bool stacked = registrations % 4 == 0;
        std::vector<std::unique_ptr<CountingHandler>> handlers;
        for (int i = 0; i < kComponents; ++i) {
          handlers.push_back(std::make_unique<CountingHandler>(kSpinsPerCall));
          registerKeyEventHandler(registrationEnv, components[i], handlers.back()->ref());
          if (stacked) {
            handlers.push_back(std::make_unique<CountingHandler>(kSpinsPerCall));
            registerKeyEventHandler(registrationEnv, components[i], handlers.back()->ref());
          }
        }
        // Let a round or so of events in while everything is registered.
        const long seen = rounds;
        for (int spin = 0; spin < 2000 && rounds == seen; ++spin) std::this_thread::yield();
        for (int i = 0; i < kComponents; ++i) {
          for (int registration = 0; registration < (stacked ? 2 : 1); ++registration) {
            unregisterKeyEventHandler(registrationEnv, components[i]);
          }
        }
        for (const auto& handler : handlers) {
          handler->unregistered();
          if (registrations % 64 == 0)
            sampled.push_back(registrationEnv->NewWeakGlobalRef(handler->ref()));
        }
        // Events already on their way get time to arrive late.
        for (int spin = 0; spin < 50; ++spin) std::this_thread::yield();
        for (auto& handler : handlers) {
          lateCalls += handler->callsAfterUnregistration();
          delivered += handler->presses() + handler->releases();
          held.push_back(std::move(handler));
        }
        ++registrations;
      }
    });
  });
  registrationThread.join();
  stop = true;
  for (std::thread& thread : threads) thread.join();
  std::printf("[ figures  ] %ld registration rounds, %ld dispatch rounds, %ld notifications\n",
              registrations, rounds.load(), delivered);

  EXPECT_EQ(lateCalls, 0) << "handlers were called after their unregistration returned";
  long lateByTheEnd = 0;
  for (const auto& handler : held) lateByTheEnd += handler->callsAfterUnregistration();
  EXPECT_EQ(lateByTheEnd, 0) << "calls after unregistration, counted once dispatching stopped";
  held.clear();
  EXPECT_GE(registrations, kMinRegistrations);
  EXPECT_GT(delivered, 0) << "no event was ever reported";
  for (HostWindow& window : windows) EXPECT_EQ(hostWin32::currentProcedure(&window), componentProc);
  EXPECT_EQ(componentProbes.load(), probesSent.load()) << "other messages must always pass";
  EXPECT_EQ(toolkitListeners(env), listenersBefore);
  hostWin32::forgetComponentWindows(env);
  for (int i = 0; i < kComponents; ++i) {
    env->DeleteGlobalRef(events[i]);
    env->DeleteGlobalRef(components[i]);
  }
  const VmFigures after = takeVmFigures();
  EXPECT_EQ(after.globalReferences, before.globalReferences - 2 * kComponents);
  for (jweak handler : sampled) {
    EXPECT_TRUE(env->IsSameObject(handler, nullptr)) << "an unregistered handler is still held";
    env->DeleteWeakGlobalRef(handler);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowsConcurrency,
                         ::testing::Values(Dispatchers{"WindowMessages", true, false},
                                           Dispatchers{"AwtKeyEvents", false, true},
                                           Dispatchers{"Both", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
