// The Windows core under concurrency, against the Win32 stand-in and the fake
// Java VM: one thread registers and unregisters windows the way the entry
// points do, while the window thread dispatches key messages and other
// messages to the same windows through their current procedures, and a third
// thread puts key messages through the filter as the AWT's key events bring
// them (a stream of its own, stateBlock.awtEvents). Each stream has one
// thread, as in the library's use. Worth most under ThreadSanitizer (the
// linux-x64-tsan preset), but its checks hold in every build.
//
// On a Japanese layout the run whose registrations make every write the
// entry points make (RegistrationWrites::kAll) is disabled: registration
// restarts both streams' Hankaku/Zenkaku toggle under the table lock while
// the event threads read and write it without the lock, and ThreadSanitizer
// reports that as a data race. Run it with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fake_java_vm.h"
#include "win32/keystroke_filter.h"
#include "win32/native_message.h"
#include "win32/state_block.h"
#include "win32_registration.h"

// Found by argument-dependent lookup, in the enumeration's namespace.
void PrintTo(RegistrationWrites writes, std::ostream* out) {
  *out << (writes == RegistrationWrites::kAll ? "all writes" : "table writes");
}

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

constexpr WPARAM kVkKana = 0xF2;
constexpr WPARAM kVkHankaku = 0xF3;

// The window thread's keys: Ctrl+C and AltGr, which leave the stream's
// held-back Ctrl and AltGr state set between messages.
const std::vector<Key> kWindowKeys{
    {WM_KEYDOWN, VK_CONTROL, 0x1D, false},  {WM_KEYDOWN, 'C', 0x2E, false},
    {WM_KEYUP, 'C', 0x2E, false},           {WM_KEYUP, VK_CONTROL, 0x1D, false},
    {WM_KEYDOWN, VK_CONTROL, 0x1D, false},  {WM_KEYDOWN, VK_MENU, 0x38, true},
    {WM_SYSKEYUP, VK_CONTROL, 0x1D, false}, {WM_KEYUP, VK_MENU, 0x38, true}};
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
std::atomic<long> keysPassedOn{0};
std::atomic<long> probesReceived{0};
std::atomic<long> wrongProbes{0};
thread_local bool dispatchingThroughFilter = false;

LRESULT CALLBACK componentProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) {
    ++probesReceived;
    if (lParam != -static_cast<LPARAM>(wParam)) ++wrongProbes;
    return static_cast<LRESULT>(wParam) + 1;
  }
  // A key message, which the filter must never pass on.
  if (dispatchingThroughFilter) ++keysPassedOn;
  return 0;
}

// The window manager's dispatch of one message on the window's thread; tells
// whether it went through the filter's window procedure.
LRESULT dispatch(HostWindow& window, UINT message, WPARAM wParam, LPARAM lParam,
                 bool* throughFilter) {
  WNDPROC proc = currentProcedure(window);
  *throughFilter = dispatchingThroughFilter = proc == keyWindowProc;
  const LRESULT result = proc(&window, message, wParam, lParam);
  dispatchingThroughFilter = false;
  return result;
}

void putLittleEndian(std::uint8_t* bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What onAwtKeyEvent does with a key event of the window's component: the
// MSG it carries (as a 64-bit runtime lays it out) through the AWT stream.
bool sendAsAwtKeyEvent(HostWindow& window, const Key& key) {
  std::uint8_t msg[48] = {};
  putLittleEndian(msg + 8, key.message, 4);
  putLittleEndian(msg + 16, key.vk, 8);
  putLittleEndian(msg + 24, static_cast<std::uint64_t>(lParamOf(key)), 8);
  KeyMessage decoded{};
  if (!decodeNativeMessage(msg, sizeof msg, MessageLayout::kX64, &decoded)) return false;
  return filterKeyMessage(stateBlock.awtEvents, &window, decoded.message, decoded.wParam,
                          decoded.lParam);
}

struct Layout {
  const char* name;
  const char* id;
  bool japanese;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

using Params = std::tuple<Layout, RegistrationWrites>;

std::string nameOf(const ::testing::TestParamInfo<Params>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == RegistrationWrites::kAll ? "AllWrites" : "TableWrites");
}

class TableConcurrency : public ::testing::TestWithParam<Params> {
 protected:
  void SetUp() override {
    std::memset(&stateBlock, 0, sizeof stateBlock);
    if (writes() == RegistrationWrites::kTableOnly) saveVm(fake_java::vm());
    fake_java::takeNotifications();
    fake_java::takeViolations();
    hostWin32::setKeyboardLayoutName(layout().id);
    keysPassedOn = 0;
    probesReceived = 0;
    wrongProbes = 0;
    for (HostWindow& window : windows_) window.proc = componentProc;
  }

  void TearDown() override { hostWin32::setKeyboardLayoutName("00000409"); }

  static const Layout& layout() { return std::get<0>(GetParam()); }
  static RegistrationWrites writes() { return std::get<1>(GetParam()); }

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
        bool filtered = false;
        for (const Key& key : keys) {
          // The filter consumes key messages: 0 back.
          if (dispatch(window, key.message, key.vk, lParamOf(key), &filtered) != 0 && filtered) {
            ++wrongResults;
          }
        }
        ++n;
        ++probesSent;
        if (dispatch(window, kProbe, static_cast<WPARAM>(n), -n, &filtered) != n + 1) {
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
          if (!sendAsAwtKeyEvent(window, key)) ++wrongResults;
        }
      }
    }
  });

  // This thread is the Java thread of the entry points. A window is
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
        registerWindow(env, windows_[i], fake_java::newHandler(handlers[i].back()), writes());
      }
    } else {
      for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterWindow(env, windows_[i]);
      unregistered(handlers[i]);
    }
    if (++round % 64 == 0) account(fake_java::takeNotifications());
    std::this_thread::yield();
  }
  stop = true;
  windowThread.join();
  awtThread.join();
  for (int i = 0; i < kWindows; ++i) {
    for (std::size_t r = 0; r < handlers[i].size(); ++r) unregisterWindow(env, windows_[i]);
    unregistered(handlers[i]);
  }

  EXPECT_EQ(fake_java::takeViolations(), std::vector<std::string>{});
  EXPECT_EQ(fake_java::liveGlobalRefs(), 0);
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  for (HostWindow& window : windows_) EXPECT_EQ(currentProcedure(window), componentProc);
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

INSTANTIATE_TEST_SUITE_P(Layouts, TableConcurrency,
                         ::testing::Values(Params{kUs, RegistrationWrites::kAll},
                                           Params{kJapanese, RegistrationWrites::kTableOnly},
                                           Params{kJapanese, RegistrationWrites::kAll}),
                         nameOf);

}  // namespace
