// The Windows build's AWT path inside the JDK's VM: key events whose native
// message (bdata) holds a Windows MSG, dispatched to the toolkit's listeners
// the way the AWT dispatches them, against the same sequences a subclassed
// window's procedure must turn into notifications. The Windows core runs
// against its Win32 stand-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/awt_key_hook.h"
#include "common/registration_lock.h"
#include "saved_vm_test.h"
#include "win32/keystroke_filter.h"
#include "win32/state_block.h"
#include "win32/tests/filter_sequences.h"
#include "win32/window_table.h"

namespace {

using namespace filter_sequences;

constexpr jint kKeyPressed = 401;
constexpr jint kKeyReleased = 402;
// The MSG's own window: a frame's, never the component's on today's runtimes.
constexpr std::uint64_t kFrameWindow = 0x0BADF00D;

jclass awtEventsClass() {
  static jclass events = static_cast<jclass>(mainThreadEnv()->NewGlobalRef(
      mainThreadEnv()->FindClass("strokelink/testhandlers/AwtEvents")));
  return events;
}

jobject callStatic(const char* name, const char* signature, ...) {
  JNIEnv* env = mainThreadEnv();
  jmethodID method = env->GetStaticMethodID(awtEventsClass(), name, signature);
  va_list args;
  va_start(args, signature);
  jobject result = env->CallStaticObjectMethodV(awtEventsClass(), method, args);
  va_end(args);
  EXPECT_FALSE(env->ExceptionCheck()) << "AwtEvents." << name << " threw";
  env->ExceptionClear();
  return result;
}

void dispatchToToolkitListeners(jobject event) {
  JNIEnv* env = mainThreadEnv();
  jmethodID dispatch = env->GetStaticMethodID(awtEventsClass(), "dispatchToToolkitListeners",
                                              "(Ljava/awt/AWTEvent;)V");
  env->CallStaticVoidMethod(awtEventsClass(), dispatch, event);
  EXPECT_FALSE(env->ExceptionCheck()) << "the dispatch threw";
  env->ExceptionClear();
}

int toolkitListenerCount() {
  JNIEnv* env = mainThreadEnv();
  jmethodID count = env->GetStaticMethodID(awtEventsClass(), "toolkitListenerCount", "()I");
  const int listeners = env->CallStaticIntMethod(awtEventsClass(), count);
  EXPECT_FALSE(env->ExceptionCheck());
  env->ExceptionClear();
  return listeners;
}

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value,
                     std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// MSG as a 32-bit or a 64-bit Windows runtime lays it out.
std::vector<std::uint8_t> nativeMessage(bool is64Bit, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::size_t width = is64Bit ? 8 : 4;
  std::vector<std::uint8_t> bytes(is64Bit ? 48 : 28, 0xCC);
  putLittleEndian(bytes, 0, kFrameWindow, width);
  putLittleEndian(bytes, width, message, 4);
  if (is64Bit) putLittleEndian(bytes, 12, 0, 4);  // padding
  putLittleEndian(bytes, 2 * width, wParam, width);
  putLittleEndian(bytes, 3 * width, static_cast<std::uint64_t>(lParam), width);
  return bytes;
}

bool isKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// What the AWT does with a key message of a component: a KeyEvent that
// carries the MSG, dispatched to the toolkit's listeners.
void dispatchAwtKeyEvent(jobject component, bool is64Bit, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  JNIEnv* env = mainThreadEnv();
  jobject event = callStatic("newKeyEvent", "(Ljava/awt/Component;I)Ljava/awt/event/KeyEvent;",
                             component, isKeyDown(message) ? kKeyPressed : kKeyReleased);
  ASSERT_NE(event, nullptr);
  const std::vector<std::uint8_t> bytes = nativeMessage(is64Bit, message, wParam, lParam);
  jbyteArray data = env->NewByteArray(static_cast<jsize>(bytes.size()));
  env->SetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  jclass awtEvent = env->FindClass("java/awt/AWTEvent");
  env->SetObjectField(event, env->GetFieldID(awtEvent, "bdata", "[B"), data);
  dispatchToToolkitListeners(event);
  env->DeleteLocalRef(awtEvent);
  env->DeleteLocalRef(data);
  env->DeleteLocalRef(event);
}

// "P29 R29" words of one handler, out of a step's notifications.
std::string wordsFor(const std::vector<Notification>& notifications, const std::string& handler) {
  std::string words;
  for (const Notification& notification : notifications) {
    if (notification.handler != handler) continue;
    if (!words.empty()) words += ' ';
    words += (notification.pressed ? "P" : "R") + std::to_string(notification.code);
  }
  return words;
}

NativeWindowId idOf(HWND window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window));
}

// Components registered the way the entry points register them: a window
// entry with the handler, and the component's AWT hook.
class RegisteredComponents : public SavedVmTest {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    baselineListeners_ = toolkitListenerCount();
  }

  void TearDown() override {
    JNIEnv* env = mainThreadEnv();
    {
      const RegistrationLock registrationLock;
      for (auto& [window, component] : components_) {
        removeAwtKeyHook(env, idOf(window));
        env->DeleteGlobalRef(component);
      }
      components_.clear();
    }
    for (WindowEntry& entry : stateBlock.windowTable) {
      if (entry.window != nullptr && entry.handler != nullptr) env->DeleteGlobalRef(entry.handler);
      entry = {};
    }
    stateBlock.windowMessages = {};
    stateBlock.awtEvents = {};
    hostWin32::setKeyboardLayoutName(kUs);
    hostWin32::setRuntimeIs64Bit(true);
    EXPECT_EQ(toolkitListenerCount(), baselineListeners_) << "a hook was left with the toolkit";
    SavedVmTest::TearDown();
  }

  // Registers window for component (null: a new canvas) with handler.
  jobject registerComponent(HostWindow& window, const TestHandler* handler,
                            jobject component = nullptr) {
    JNIEnv* env = mainThreadEnv();
    jobject local = component != nullptr ? env->NewLocalRef(component)
                                         : callStatic("newCanvas", "()Ljava/awt/Component;");
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    components_[&window] = global;
    {
      WindowTableLock lock;
      EXPECT_TRUE(addWindowEntry(
          &window, handler != nullptr ? env->NewGlobalRef(handler->ref()) : nullptr, window.proc));
    }
    const RegistrationLock registrationLock;
    EXPECT_TRUE(installAwtKeyHook(env, global, idOf(&window)));
    return global;
  }

  jobject componentOf(HostWindow& window) { return components_.at(&window); }

 private:
  std::map<HostWindow*, jobject> components_;
  int baselineListeners_ = 0;
};

class AwtPathSequences
    : public RegisteredComponents,
      public ::testing::WithParamInterface<std::tuple<FilterCase, bool /*is64Bit*/>> {};

// The filter's whole sequence table through the AWT's key events: the same
// notifications, message by message, as through the window procedure.
TEST_P(AwtPathSequences, GiveTheNotificationsOfTheWindowProcedure) {
  const auto& [c, is64Bit] = GetParam();
  hostWin32::setKeyboardLayoutName(c.layout);
  hostWin32::setRuntimeIs64Bit(is64Bit);
  TestHandler a("RecordingHandler");
  TestHandler b("RecordingHandler");
  HostWindow windows[kWindowCount];
  registerComponent(windows[kA], &a);
  registerComponent(windows[kB], &b);
  registerComponent(windows[kNullHandler], nullptr);

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("message " + std::to_string(i + 1));
    dispatchAwtKeyEvent(componentOf(windows[step.window]), is64Bit, step.message, step.vk,
                        keyLParam(step.scan, step.extended));
    EXPECT_EQ(a.takeEvents(), wordsFor(step.expected, "A"));
    EXPECT_EQ(b.takeEvents(), wordsFor(step.expected, "B"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, AwtPathSequences,
                         ::testing::Combine(::testing::ValuesIn(allSequences()), ::testing::Bool()),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) ? "_x64" : "_x86");
                         });

// Components without a native window have no lightweight children to the
// AWT (without peers nothing is lightweight); those are covered where the AWT
// runs for real.
TEST_F(RegisteredComponents, ReportsOnlyTheRegisteredComponentsKeys) {
  TestHandler handler("RecordingHandler");
  TestHandler other("RecordingHandler");
  HostWindow window;
  HostWindow otherWindow;
  jobject canvas = registerComponent(window, &handler);
  jobject otherCanvas = registerComponent(otherWindow, &other);
  jobject unregistered = callStatic("newCanvas", "()Ljava/awt/Component;");

  dispatchAwtKeyEvent(canvas, true, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
  dispatchAwtKeyEvent(unregistered, true, WM_KEYDOWN, 'C', keyLParam(0x2E, false));
  dispatchAwtKeyEvent(otherCanvas, true, WM_KEYDOWN, 'B', keyLParam(0x30, false));
  dispatchAwtKeyEvent(canvas, true, WM_KEYUP, 'A', keyLParam(0x1E, false));
  EXPECT_EQ(handler.takeEvents(), "P30 R30");
  EXPECT_EQ(other.takeEvents(), "P48");
  mainThreadEnv()->DeleteLocalRef(unregistered);
}

TEST_F(RegisteredComponents, EventsWithoutAKeyMessageReportNothing) {
  JNIEnv* env = mainThreadEnv();
  TestHandler handler("RecordingHandler");
  HostWindow window;
  jobject canvas = registerComponent(window, &handler);
  jclass awtEvent = env->FindClass("java/awt/AWTEvent");
  jfieldID bdata = env->GetFieldID(awtEvent, "bdata", "[B");
  // Made in Java (no native message), a message cut short, and a message
  // that is not one of the four key messages (WM_CHAR).
  const std::vector<std::vector<std::uint8_t>> payloads{
      {},
      std::vector<std::uint8_t>(27, 0),
      nativeMessage(true, WM_CHAR, 'a', keyLParam(0x1E, false))};
  for (size_t i = 0; i <= payloads.size(); ++i) {
    jobject event = callStatic("newKeyEvent", "(Ljava/awt/Component;I)Ljava/awt/event/KeyEvent;",
                               canvas, kKeyPressed);
    if (i > 0) {
      const auto& bytes = payloads[i - 1];
      jbyteArray data = env->NewByteArray(static_cast<jsize>(bytes.size()));
      env->SetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()),
                              reinterpret_cast<const jbyte*>(bytes.data()));
      env->SetObjectField(event, bdata, data);
      env->DeleteLocalRef(data);
    }
    dispatchToToolkitListeners(event);
    env->DeleteLocalRef(event);
    EXPECT_EQ(handler.takeEvents(), "") << "payload " << i;
  }
  env->DeleteLocalRef(awtEvent);
}

// A stand-in for the AWT's own window procedure of a component: every key
// message that reaches it becomes a key event for the toolkit's listeners.
std::map<HostWindow*, jobject> awtComponentOf;
int awtKeyEvents = 0;

LRESULT CALLBACK awtComponentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
      message == WM_SYSKEYUP) {
    ++awtKeyEvents;
    dispatchAwtKeyEvent(awtComponentOf.at(window), true, message, wParam, lParam);
  }
  return 0;
}

enum class Route {
  // Old runtimes, or a registered frame: the message reaches the window,
  // whose procedure is the library's.
  kThroughTheWindow,
  // Today's runtimes: the AWT hands the message to the component directly.
  kStraightToTheAwt,
};

class BothPaths : public RegisteredComponents {
 protected:
  void TearDown() override {
    awtComponentOf.clear();
    RegisteredComponents::TearDown();
  }

  // A component window subclassed the way registration does it.
  void subclassAndHook(HostWindow& window, const TestHandler& handler) {
    window.proc = awtComponentProc;
    awtComponentOf[&window] = registerComponent(window, &handler);
    window.proc = keyWindowProc;
  }

  static void deliver(HostWindow& window, Route route, const Step& step) {
    const LPARAM lParam = keyLParam(step.scan, step.extended);
    if (route == Route::kThroughTheWindow) {
      EXPECT_EQ(window.proc(&window, step.message, step.vk, lParam), 0);
    } else {
      awtComponentProc(&window, step.message, step.vk, lParam);
    }
  }
};

class EachRouteAlone : public BothPaths, public ::testing::WithParamInterface<Route> {};

// Whichever way a key message comes, it is reported once: a message the
// subclass consumes never becomes a key event.
TEST_P(EachRouteAlone, ReportsEveryKeyOnce) {
  TestHandler handler("RecordingHandler");
  HostWindow window;
  subclassAndHook(window, handler);
  awtKeyEvents = 0;
  const FilterCase& ctrlC = allSequences()[1];
  ASSERT_STREQ(ctrlC.name, "CtrlC");
  std::string expected;
  for (const Step& step : ctrlC.steps) {
    deliver(window, GetParam(), step);
    const std::string words = wordsFor(step.expected, "A");
    if (!words.empty()) expected += (expected.empty() ? "" : " ") + words;
  }
  EXPECT_EQ(handler.takeEvents(), expected);
  EXPECT_EQ(awtKeyEvents, GetParam() == Route::kThroughTheWindow ? 0 : 4);
}

INSTANTIATE_TEST_SUITE_P(Routes, EachRouteAlone,
                         ::testing::Values(Route::kThroughTheWindow, Route::kStraightToTheAwt),
                         [](const auto& param) {
                           return param.param == Route::kThroughTheWindow ? "ThroughTheWindow"
                                                                          : "StraightToTheAwt";
                         });

class InterleavedWithAltGr : public BothPaths,
                             public ::testing::WithParamInterface<std::tuple<FilterCase, Route>> {};

// Two streams at once, message by message in turn: a sequence of the table
// on one component, and AltGr on another by the other route. Each handler
// gets what its own sequence gives alone: neither stream settles or swallows
// the other's held-back Ctrl.
TEST_P(InterleavedWithAltGr, NeitherStreamDisturbsTheOther) {
  const auto& [c, caseRoute] = GetParam();
  const FilterCase& altGr = allSequences()[3];
  ASSERT_STREQ(altGr.name, "AltGr");
  const Route altGrRoute =
      caseRoute == Route::kStraightToTheAwt ? Route::kThroughTheWindow : Route::kStraightToTheAwt;
  TestHandler caseHandler("RecordingHandler");
  TestHandler altGrHandler("RecordingHandler");
  HostWindow caseWindow;
  HostWindow altGrWindow;
  subclassAndHook(caseWindow, caseHandler);
  subclassAndHook(altGrWindow, altGrHandler);
  const size_t steps = std::max(c.steps.size(), altGr.steps.size());
  for (size_t i = 0; i < steps; ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    if (i < altGr.steps.size()) {
      deliver(altGrWindow, altGrRoute, altGr.steps[i]);
      EXPECT_EQ(altGrHandler.takeEvents(), wordsFor(altGr.steps[i].expected, "A"));
      EXPECT_EQ(caseHandler.takeEvents(), "");
    }
    if (i < c.steps.size()) {
      deliver(caseWindow, caseRoute, c.steps[i]);
      EXPECT_EQ(caseHandler.takeEvents(), wordsFor(c.steps[i].expected, "A"));
      EXPECT_EQ(altGrHandler.takeEvents(), "");
    }
  }
}

// The sequences of one window on the US layout.
std::vector<FilterCase> singleWindowUsSequences() {
  std::vector<FilterCase> cases;
  for (const FilterCase& c : allSequences()) {
    bool singleWindow = c.layout != nullptr && std::string(c.layout) == kUs;
    for (const Step& step : c.steps) singleWindow = singleWindow && step.window == kA;
    if (singleWindow) cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sequences, InterleavedWithAltGr,
                         ::testing::Combine(::testing::ValuesIn(singleWindowUsSequences()),
                                            ::testing::Values(Route::kStraightToTheAwt,
                                                              Route::kThroughTheWindow)),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) == Route::kStraightToTheAwt
                                       ? "_ThroughTheAwt"
                                       : "_ThroughTheWindow");
                         });

}  // namespace
