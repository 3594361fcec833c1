// The Windows core under concurrency, against the Win32 stand-in and the fake
// Java VM with its AWT (fake_awt.h): one thread registers and unregisters
// components through the library's own registration, while the window
// thread dispatches key messages, focus losses and other messages to their
// windows through their current procedures, and a third thread, the AWT's
// event thread, hands key events carrying their MSG to the components'
// hooks, which call the library's native method. Each window has two
// components: one the AWT refused its hook, whose registrations subclass the
// window, and one hooked, whose registrations hear the AWT's key events.
// Worth most under ThreadSanitizer (the linux-x64-tsan preset), but its
// checks hold in every build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/registration.h"
#include "fake_awt.h"
#include "fake_java_vm.h"
#include "win32/host/host_window_lookup.h"
#include "win32/host/win32_host.h"

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(1000);
constexpr int kWindows = 3;
constexpr UINT kProbe = 0x8000 + 3;  // WM_APP + 3: never a key message

struct Key {
  UINT message;
  WPARAM vk;
  unsigned scan;
  bool extended;
};

LPARAM lParamOf(const Key& key) {
  return static_cast<LPARAM>((key.scan & 0xFF) << 16 | (key.extended ? 1u << 24 : 0u) | 1u);
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

constexpr WPARAM kVkKana = 0xF2;
constexpr WPARAM kVkHankaku = 0xF3;

// The window thread's keys: Ctrl+C and AltGr, which leave the stream's
// held-back Ctrl and AltGr state set between messages, and a focus loss
// while C is held.
const std::vector<Key> kWindowKeys{
    {WM_KEYDOWN, VK_CONTROL, 0x1D, false}, {WM_KEYDOWN, 'C', 0x2E, false},
    {WM_KILLFOCUS, 0, 0, false},           {WM_KEYUP, 'C', 0x2E, false},
    {WM_KEYUP, VK_CONTROL, 0x1D, false},   {WM_KEYDOWN, VK_CONTROL, 0x1D, false},
    {WM_KEYDOWN, VK_MENU, 0x38, true},     {WM_SYSKEYUP, VK_CONTROL, 0x1D, false},
    {WM_KEYUP, VK_MENU, 0x38, true}};
const std::set<int> kWindowCodes{29, 46, 105};
// The AWT thread's: A and a system left Alt.
const std::vector<Key> kAwtKeys{{WM_KEYDOWN, 'A', 0x1E, false},
                                {WM_KEYUP, 'A', 0x1E, false},
                                {WM_SYSKEYDOWN, VK_MENU, 0x38, false},
                                {WM_SYSKEYUP, VK_MENU, 0x38, false}};
const std::set<int> kAwtCodes{30, 56};
// On a Japanese layout both streams add the two keys whose stroke state the
// filter keeps (and registration resets): Hankaku/Zenkaku and Kana.
const std::vector<Key> kJapaneseKeys{{WM_KEYDOWN, kVkHankaku, 0x29, false},
                                     {WM_KEYUP, kVkHankaku, 0x29, false},
                                     {WM_KEYDOWN, kVkKana, 0x70, false}};
const std::set<int> kJapaneseCodes{41, 112};

// What the components' own procedure saw.
std::atomic<long> keysReceived{0};
std::atomic<long> keysPassedOn{0};
std::atomic<long> probesReceived{0};
std::atomic<long> wrongProbes{0};

LRESULT CALLBACK componentProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) {
    ++probesReceived;
    if (lParam != -static_cast<LPARAM>(wParam)) ++wrongProbes;
    return static_cast<LRESULT>(wParam) + 1;
  }
  if (isKeyMessage(message)) ++keysReceived;
  return 0;
}

// Whether a window is registered, and a count of its registration changes:
// a message dispatched while the count stood still on a registered window
// must have been consumed if it was a key message.
struct Registered {
  std::atomic<bool> now{false};
  std::atomic<long> changes{0};
};

// The window manager's dispatch of one message on the window's thread.
LRESULT dispatch(HostWindow& window, const Registered& registered, UINT message, WPARAM wParam,
                 LPARAM lParam) {
  const long changes = registered.changes;
  const bool wasRegistered = registered.now;
  const long received = keysReceived;
  const LRESULT result = hostWin32::sendMessage(&window, message, wParam, lParam);
  if (isKeyMessage(message) && wasRegistered && registered.changes == changes &&
      keysReceived != received) {
    ++keysPassedOn;
  }
  return result;
}

// The host components all have their windows (setComponentWindow).
bool displayable(const void* /*componentData*/) { return true; }

void putLittleEndian(std::uint8_t* bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The AWT's key event of the component for the key: the MSG it was made
// from, as a 64-bit runtime lays it out (the AWT never sets hwnd), handed
// to the component's hook. False when the component has no hook now.
bool sendAsAwtKeyEvent(jobject component, const Key& key) {
  std::uint8_t msg[48] = {};
  putLittleEndian(msg + 8, key.message, 4);
  putLittleEndian(msg + 16, key.vk, 8);
  putLittleEndian(msg + 24, static_cast<std::uint64_t>(lParamOf(key)), 8);
  const bool down = key.message == WM_KEYDOWN || key.message == WM_SYSKEYDOWN;
  return fake_awt::dispatchKeyEvent(
      component, down ? fake_awt::kKeyPressed : fake_awt::kKeyReleased, msg, sizeof msg);
}

struct Layout {
  const char* name;
  const char* id;
  bool japanese;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// A window's two components: the first's registrations subclass the window
// (the AWT refused it the hook), the second's hear the AWT's key events.
constexpr int kComponentsPerWindow = 2;
constexpr int kComponents = kWindows * kComponentsPerWindow;

int windowOf(int component) { return component / kComponentsPerWindow; }
bool hearsAwtEvents(int component) { return component % kComponentsPerWindow == 1; }

class TableConcurrency : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    // Before the library's first registration: it asks for its hook class once.
    ASSERT_TRUE(fake_awt::enable(displayable)) << "the library was refused its class already";
    fake_java::takeNotifications();
    fake_java::takeViolations();
    hostWin32::setKeyboardLayoutName(layout().id);
    keysReceived = 0;
    keysPassedOn = 0;
    probesReceived = 0;
    wrongProbes = 0;
    for (int i = 0; i < kWindows; ++i) windows_[i].proc = componentProc;
    for (int c = 0; c < kComponents; ++c) {
      components_[c] = fake_java::newComponent("component " + std::to_string(c));
      if (!hearsAwtEvents(c)) fake_awt::refuseHookFor(components_[c]);
      hostWin32::setComponentWindow(fake_java::env(), components_[c], &windows_[windowOf(c)]);
    }
  }

  void TearDown() override {
    hostWin32::forgetComponentWindows(fake_java::env());
    hostWin32::setKeyboardLayoutName("00000409");
  }

  static const Layout& layout() { return GetParam(); }

  // Notes which stream each code came from, any code neither sends, any
  // code that reached a handler of the other stream's registrations, and
  // any notification to a handler whose unregistration has returned.
  // Handlers of window-level registrations are named "w...", those of the
  // AWT's key events "a...".
  void account(const std::vector<fake_java::Notification>& notifications) {
    for (const fake_java::Notification& notification : notifications) {
      if (gone_.count(notification.handler) != 0) {
        ADD_FAILURE() << notification.handler << " called after its unregistration returned";
      }
      const bool japanese = layout().japanese && kJapaneseCodes.count(notification.code) != 0;
      const char stream = notification.handler.empty() ? '?' : notification.handler[0];
      if (kWindowCodes.count(notification.code) != 0) {
        ++windowStreamNotifications_;
        if (stream != 'w')
          ADD_FAILURE() << "window code " << notification.code << " to " << notification.handler;
      } else if (kAwtCodes.count(notification.code) != 0) {
        ++awtStreamNotifications_;
        if (stream != 'a')
          ADD_FAILURE() << "AWT code " << notification.code << " to " << notification.handler;
      } else if (!japanese) {
        ADD_FAILURE() << "code " << notification.code << " to " << notification.handler
                      << ", which no stream sent";
      }
    }
  }

  // The component's unregistrations have returned: everything its handlers
  // got is in, and they must get nothing more.
  void unregistered(std::vector<std::string>& handlers) {
    account(fake_java::takeNotifications());
    gone_.insert(handlers.begin(), handlers.end());
    handlers.clear();
  }

  HostWindow windows_[kWindows];
  jobject components_[kComponents];
  // Whether the window's subclassing component is registered.
  Registered registered_[kWindows];
  std::set<std::string> gone_;
  long windowStreamNotifications_ = 0;
  long awtStreamNotifications_ = 0;
};

TEST_P(TableConcurrency, RegistrationsComeAndGoWhileBothStreamsDeliver) {
  const bool japanese = layout().japanese;
  std::atomic<bool> stop{false};
  std::atomic<long> probesSent{0};
  std::atomic<long> wrongResults{0};
  std::atomic<long> awtEventsHooked{0};

  std::thread windowThread([&] {
    long n = 0;
    while (!stop) {
      for (HostWindow& window : windows_) {
        std::vector<Key> keys = kWindowKeys;
        if (japanese) keys.insert(keys.end(), kJapaneseKeys.begin(), kJapaneseKeys.end());
        const Registered& registered = registered_[&window - windows_];
        for (const Key& key : keys)
          dispatch(window, registered, key.message, key.vk, lParamOf(key));
        ++n;
        ++probesSent;
        if (dispatch(window, registered, kProbe, static_cast<WPARAM>(n), -n) != n + 1) {
          ++wrongResults;
        }
      }
    }
  });
  std::thread awtThread([&] {
    while (!stop) {
      for (int c = 0; c < kComponents; ++c) {
        if (!hearsAwtEvents(c)) continue;
        std::vector<Key> keys = kAwtKeys;
        if (japanese) keys.insert(keys.end(), kJapaneseKeys.begin(), kJapaneseKeys.end());
        for (const Key& key : keys) awtEventsHooked += sendAsAwtKeyEvent(components_[c], key);
      }
    }
  });

  // This thread is the Java thread of the entry points. A component is
  // registered twice (stacked) or once, in turns, then unregistered as often.
  JNIEnv* env = fake_java::env();
  std::vector<std::string> handlers[kComponents];
  long turns[kComponents] = {};
  long round = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < deadline) {
    const int c = static_cast<int>(round % kComponents);
    const bool awt = hearsAwtEvents(c);
    Registered& registered = registered_[windowOf(c)];
    if (handlers[c].empty()) {
      const int stacked = turns[c]++ % 2 == 0 ? 2 : 1;
      for (int r = 0; r < stacked; ++r) {
        handlers[c].push_back((awt ? "a" : "w") + std::to_string(c) + "." + std::to_string(round) +
                              "." + std::to_string(r));
        registerComponent(env, components_[c], fake_java::newHandler(handlers[c].back()));
      }
      if (!awt) {
        registered.now = true;
        ++registered.changes;
      }
    } else {
      // Not registered first, then the count: a dispatch that still saw the
      // window registered read the count before this change, and so sees it
      // change if the unregistration overtakes it.
      if (!awt) {
        registered.now = false;
        ++registered.changes;
      }
      for (std::size_t r = 0; r < handlers[c].size(); ++r) unregisterComponent(env, components_[c]);
      unregistered(handlers[c]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  windowThread.join();
  awtThread.join();
  for (int c = 0; c < kComponents; ++c) {
    for (std::size_t r = 0; r < handlers[c].size(); ++r) unregisterComponent(env, components_[c]);
    unregistered(handlers[c]);
  }
  hostWin32::forgetComponentWindows(env);

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  // The library keeps its hook class, weakly, for the life of the process.
  EXPECT_EQ(fake_java::weaklyReferencedObjects(),
            std::vector<std::string>{fake_awt::kHookClassName});
  EXPECT_EQ(fake_awt::attachedHooks(), 0);
  for (HostWindow& window : windows_) {
    EXPECT_EQ(hostWin32::currentProcedure(&window), componentProc);
  }
  EXPECT_EQ(keysPassedOn, 0);
  EXPECT_EQ(wrongResults, 0);
  EXPECT_EQ(wrongProbes, 0);
  EXPECT_EQ(probesReceived, probesSent);
  // The run overlapped registrations with deliveries on both streams.
  EXPECT_GT(round, 2 * kComponents);
  EXPECT_GT(awtEventsHooked, 0);
  EXPECT_GT(windowStreamNotifications_, 0);
  EXPECT_GT(awtStreamNotifications_, 0);
}

constexpr Layout kUs{"Us", "00000409", false};
constexpr Layout kJapanese{"Japanese", "E0010411", true};

INSTANTIATE_TEST_SUITE_P(Layouts, TableConcurrency, ::testing::Values(kUs, kJapanese),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
