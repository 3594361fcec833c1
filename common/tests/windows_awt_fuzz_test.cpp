// Random key messages through the AWT path of the Windows core, in the JDK's
// VM with the library's real hook class: a frame and a lightweight panel
// inside it, both registered (nested registrations), get every message
// aimed at the panel, while another thread registers and unregisters four
// more components that the same messages reach. Seeded and reproducible in
// what each thread does (not in how the threads interleave):
//   STROKELINK_FUZZ_SEEDS=first[:count] (default 1:4), STROKELINK_FUZZ_STEPS
//   (messages per seed, default 4000). A failure names its seed.
// What must hold, whatever the messages:
// - the panel's registration and the frame's get the same stream: one
//   registration never changes another's keystroke filter;
// - every stream is balanced: no release without its press, and a focus
//   loss leaves nothing held;
// - no handler is called after its unregistration returned.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/tests/filter_sequences.h"

namespace {

constexpr int kOthers = 4;
constexpr WPARAM kVkShift = 0x10;

struct Message {
  UINT message;
  WPARAM vk;
  unsigned scan;
  bool extended;
};

// Keys the keystroke filter treats specially (Ctrl, AltGr, Alt, Pause) and
// ordinary ones, each as a press or release, plain or system.
const std::vector<Message>& vocabulary() {
  static const std::vector<Message> keys = [] {
    const Message bases[] = {{0, VK_CONTROL, 0x1D, false}, {0, VK_CONTROL, 0x1D, true},
                             {0, VK_MENU, 0x38, false},    {0, VK_MENU, 0x38, true},
                             {0, 'C', 0x2E, false},        {0, 'A', 0x1E, false},
                             {0, VK_PAUSE, 0x45, false},   {0, kVkShift, 0x2A, false}};
    std::vector<Message> all;
    for (const Message& base : bases) {
      for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
        all.push_back({message, base.vk, base.scan, base.extended});
      }
    }
    return all;
  }();
  return keys;
}

std::pair<unsigned, unsigned> seedRange() {
  unsigned first = 1;
  unsigned count = 4;
  if (const char* seeds = std::getenv("STROKELINK_FUZZ_SEEDS")) {
    char* end = nullptr;
    first = static_cast<unsigned>(std::strtoul(seeds, &end, 10));
    count = *end == ':' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 1;
  }
  return {first, count};
}

int stepsPerSeed() {
  const char* steps = std::getenv("STROKELINK_FUZZ_STEPS");
  return steps != nullptr ? std::atoi(steps) : 4000;
}

// "" when every release follows a press of its key and nothing is held at
// the end; else what went wrong.
std::string unbalanced(const std::string& events) {
  std::map<std::string, int> held;
  std::istringstream words(events);
  std::string word;
  while (words >> word) {
    const std::string code = word.substr(1);
    if (word[0] == 'P') {
      held[code] = 1;
    } else if (held[code] == 0) {
      return "a release without its press: " + word;
    } else {
      held[code] = 0;
    }
  }
  for (const auto& [code, down] : held) {
    if (down != 0) return "held at the end: " + code;
  }
  return "";
}

jobject globalOf(JNIEnv* env, jobject local) {
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  return global;
}

// Where two streams first differ, with a few words before: "" when equal.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream aWords(a);
  std::istringstream bWords(b);
  std::vector<std::string> before;
  std::string aWord;
  std::string bWord;
  for (long word = 0;; ++word) {
    const bool aMore = static_cast<bool>(aWords >> aWord);
    const bool bMore = static_cast<bool>(bWords >> bWord);
    if (!aMore && !bMore) return "";
    if (!aMore || !bMore || aWord != bWord) {
      std::string context;
      for (const std::string& earlier : before) context += earlier + " ";
      return "at word " + std::to_string(word) + " after \"" + context +
             "\": " + (aMore ? aWord : "(end)") + " against " + (bMore ? bWord : "(end)");
    }
    before.push_back(aWord);
    if (before.size() > 6) before.erase(before.begin());
  }
}

class AwtPathFuzz : public SavedVmTest {
 protected:
  void runSeed(unsigned seed);
};

void AwtPathFuzz::runSeed(unsigned seed) {
  JNIEnv* env = mainThreadEnv();
  const int listenersBefore = toolkitListeners(env);
  hostWin32::setKeyboardLayoutName(filter_sequences::kUs);
  HostWindow frameWindow;
  HostWindow otherWindows[kOthers];
  jobject frame = globalOf(env, shownComponent(env));
  jobject panel = globalOf(env, newTestComponent(env, true));
  addChild(env, frame, panel);
  giveWindow(env, frame, &frameWindow);
  setDisplayable(env, frame, true);
  jobject others[kOthers];
  for (int i = 0; i < kOthers; ++i) {
    others[i] = globalOf(env, shownComponent(env));
    giveWindow(env, others[i], &otherWindows[i]);
  }
  TestHandler frameHandler("RecordingHandler");
  TestHandler panelHandler("RecordingHandler");
  registerKeyEventHandler(env, frame, frameHandler.ref());
  registerKeyEventHandler(env, panel, panelHandler.ref());

  // The other thread: registrations of the other components come and go.
  std::atomic<bool> stop{false};
  std::atomic<long> lateCalls{0};
  std::thread registering([&] {
    JNIEnv* threadEnv = nullptr;
    testVm()->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr);
    std::mt19937 random(seed * 7919u + 1);
    std::vector<std::unique_ptr<CountingHandler>> handlers(kOthers);
    while (!stop.load()) {
      const int i = static_cast<int>(random() % kOthers);
      if (handlers[i] == nullptr) {
        handlers[i] = std::make_unique<CountingHandler>();
        registerKeyEventHandler(threadEnv, others[i], handlers[i]->ref());
      } else {
        unregisterKeyEventHandler(threadEnv, others[i]);
        handlers[i]->unregistered();
        lateCalls += handlers[i]->callsAfterUnregistration();
        handlers[i].reset();
      }
      std::this_thread::yield();
    }
    for (int i = 0; i < kOthers; ++i) {
      if (handlers[i] == nullptr) continue;
      unregisterKeyEventHandler(threadEnv, others[i]);
      handlers[i]->unregistered();
      lateCalls += handlers[i]->callsAfterUnregistration();
    }
    handlers.clear();
    testVm()->DetachCurrentThread();
  });

  // This thread is the event dispatch thread.
  std::mt19937 random(seed);
  const std::vector<Message>& keys = vocabulary();
  for (int step = 0; step < stepsPerSeed(); ++step) {
    const unsigned pick = random() % 100;
    if (pick < 3) {
      dispatchFocusLost(env, panel, nullptr);
      continue;
    }
    const Message& key = keys[random() % keys.size()];
    jobject target = pick < 70 ? panel : others[random() % kOthers];
    dispatchKeyMessage(env, target, key.message, key.vk, keyLParam(key.scan, key.extended));
  }
  dispatchFocusLost(env, panel, nullptr);
  stop = true;
  registering.join();

  const std::string panelEvents = panelHandler.takeEvents();
  const std::string frameEvents = frameHandler.takeEvents();
  EXPECT_EQ(firstDifference(panelEvents, frameEvents), "")
      << "seed " << seed << ": the panel's and the frame's registrations differ";
  EXPECT_EQ(unbalanced(panelEvents), "") << "seed " << seed;
  EXPECT_EQ(lateCalls.load(), 0) << "seed " << seed << ": calls after unregistration";

  unregisterKeyEventHandler(env, panel);
  unregisterKeyEventHandler(env, frame);
  setDisplayable(env, frame, false);
  EXPECT_EQ(toolkitListeners(env), listenersBefore) << "seed " << seed;
  for (jobject other : others) env->DeleteGlobalRef(other);
  env->DeleteGlobalRef(panel);
  env->DeleteGlobalRef(frame);
}

TEST_F(AwtPathFuzz, NestedAndConcurrentRegistrationsKeepTheirStreams) {
  const auto [first, count] = seedRange();
  for (unsigned seed = first; seed < first + count && !HasFailure(); ++seed) runSeed(seed);
}

}  // namespace
