// The Windows core under concurrency, against the Win32 stand-in and the fake
// Java VM (no AWT: registrations take the window-level path): one thread
// registers and unregisters components through the library's own
// registration, while the window thread dispatches key messages, focus
// losses and other messages to their windows through their current
// procedures, and a third thread puts key messages through the filter as the
// AWT's key events bring them, to the window's registration of the moment,
// whose key stream the two threads then share under the table lock. Worth most under
// ThreadSanitizer (the linux-x64-tsan preset), but its checks hold in every build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/key_delivery.h"
#include "common/registration.h"
#include "fake_java_vm.h"
#include "win32/host/host_window_lookup.h"
#include "win32/keystroke_filter.h"
#include "win32/native_message.h"
#include "win32/subclass.h"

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

void putLittleEndian(std::uint8_t* bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What onAwtKeyEvent does with a key event of the window's component: the
// MSG it carries (as a 64-bit runtime lays it out) through the AWT stream,
// to the registration of the window, with the layout of the window's thread.
bool sendAsAwtKeyEvent(HostWindow& window, const Key& key) {
  std::uint8_t msg[48] = {};
  putLittleEndian(msg + 8, key.message, 4);
  putLittleEndian(msg + 16, key.vk, 8);
  putLittleEndian(msg + 24, static_cast<std::uint64_t>(lParamOf(key)), 8);
  KeyMessage decoded{};
  if (!decodeNativeMessage(msg, sizeof msg, MessageLayout::kX64, &decoded)) return false;
  const NativeWindowId id = static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(&window));
  const KeyTarget target{registrationOfWindow(id).id, &window, fake_java::env()};
  return reportKeyMessage(target, decoded.message, decoded.wParam, decoded.lParam);
}

struct Layout {
  const char* name;
  const char* id;
  bool japanese;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class TableConcurrency : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    fake_java::takeNotifications();
    fake_java::takeViolations();
    hostWin32::setKeyboardLayoutName(layout().id);
    keysReceived = 0;
    keysPassedOn = 0;
    probesReceived = 0;
    wrongProbes = 0;
    for (int i = 0; i < kWindows; ++i) {
      windows_[i].proc = componentProc;
      components_[i] = fake_java::newComponent("component " + std::to_string(i));
      hostWin32::setComponentWindow(fake_java::env(), components_[i], &windows_[i]);
    }
  }

  void TearDown() override {
    hostWin32::forgetComponentWindows(fake_java::env());
    hostWin32::setKeyboardLayoutName("00000409");
  }

  static const Layout& layout() { return GetParam(); }

  // Notes which stream each code came from, any code neither sends, and any
  // notification to a handler whose unregistration has returned.
  void account(const std::vector<fake_java::Notification>& notifications) {
    for (const fake_java::Notification& notification : notifications) {
      if (gone_.count(notification.handler) != 0) {
        ADD_FAILURE() << notification.handler << " called after its unregistration returned";
      }
      const bool japanese = layout().japanese && kJapaneseCodes.count(notification.code) != 0;
      if (kWindowCodes.count(notification.code) != 0) {
        ++windowStreamNotifications_;
      } else if (kAwtCodes.count(notification.code) != 0) {
        ++awtStreamNotifications_;
      } else if (!japanese) {
        ADD_FAILURE() << "code " << notification.code << " to " << notification.handler
                      << ", which no stream sent";
      }
    }
  }

  // The window's unregistrations have returned: everything its handlers got
  // is in, and they must get nothing more.
  void unregistered(std::vector<std::string>& handlers) {
    account(fake_java::takeNotifications());
    gone_.insert(handlers.begin(), handlers.end());
    handlers.clear();
  }

  HostWindow windows_[kWindows];
  jobject components_[kWindows];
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
      for (HostWindow& window : windows_) {
        std::vector<Key> keys = kAwtKeys;
        if (japanese) keys.insert(keys.end(), kJapaneseKeys.begin(), kJapaneseKeys.end());
        for (const Key& key : keys) {
          if (sendAsAwtKeyEvent(window, key) != isKeyMessage(key.message)) ++wrongResults;
        }
      }
    }
  });

  // This thread is the Java thread of the entry points. A component is
  // registered once or twice (stacked), then unregistered as often.
  JNIEnv* env = fake_java::env();
  std::vector<std::string> handlers[kWindows];
  long round = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunTime;
  while (std::chrono::steady_clock::now() < deadline) {
    const int i = static_cast<int>(round % kWindows);
    if (handlers[i].empty()) {
      for (int r = 0; r < (round % 4 == 0 ? 2 : 1); ++r) {
        handlers[i].push_back("w" + std::to_string(i) + "." + std::to_string(round) + "." +
                              std::to_string(r));
        registerComponent(env, components_[i], fake_java::newHandler(handlers[i].back()));
      }
      registered_[i].now = true;
      ++registered_[i].changes;
    } else {
      // Not registered first, then the count: a dispatch that still saw the
      // window registered read the count before this change, and so sees it
      // change if the unregistration overtakes it.
      registered_[i].now = false;
      ++registered_[i].changes;
      for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterComponent(env, components_[i]);
      unregistered(handlers[i]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  windowThread.join();
  awtThread.join();
  for (int i = 0; i < kWindows; ++i) {
    for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterComponent(env, components_[i]);
    unregistered(handlers[i]);
  }
  hostWin32::forgetComponentWindows(env);

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  EXPECT_EQ(fake_java::liveWeakGlobalRefs(), 0);
  for (HostWindow& window : windows_) {
    EXPECT_EQ(hostWin32::currentProcedure(&window), componentProc);
  }
  EXPECT_EQ(keysPassedOn, 0);
  EXPECT_EQ(wrongResults, 0);
  EXPECT_EQ(wrongProbes, 0);
  EXPECT_EQ(probesReceived, probesSent);
  // The run overlapped registrations with deliveries on both streams.
  EXPECT_GT(round, 2 * kWindows);
  EXPECT_GT(windowStreamNotifications_, 0);
  EXPECT_GT(awtStreamNotifications_, 0);
}

constexpr Layout kUs{"Us", "00000409", false};
constexpr Layout kJapanese{"Japanese", "E0010411", true};

INSTANTIATE_TEST_SUITE_P(Layouts, TableConcurrency, ::testing::Values(kUs, kJapanese),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
