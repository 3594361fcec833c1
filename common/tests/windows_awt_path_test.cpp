// The Windows build's AWT path inside the JDK's VM: key events whose native
// message (bdata) holds a Windows MSG, dispatched to the toolkit's listeners
// the way the AWT dispatches them, against the same sequences a subclassed
// window's procedure must turn into notifications. The Windows core runs
// against its Win32 stand-in; components are registered through the entry
// points and take the library's real hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "key_event_support.h"
#include "saved_vm_test.h"
#include "test_components.h"
#include "win32/subclass.h"
#include "win32/tests/filter_sequences.h"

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

// Components registered through the entry points, each displayable with a
// stand-in window: the hook is installed and the window hooked.
class RegisteredComponents : public SavedVmTest {
 protected:
  void SetUp() override {
    SavedVmTest::SetUp();
    baselineListeners_ = toolkitListenerCount();
  }

  void TearDown() override {
    JNIEnv* env = mainThreadEnv();
    for (auto& [window, component] : components_) {
      unregisterKeyEventHandler(env, component);
      EXPECT_NE(window->proc, keyWindowProc) << "a window was not given back";
      env->DeleteGlobalRef(component);
    }
    components_.clear();
    hostWin32::setKeyboardLayoutName(kUs);
    hostWin32::setRuntimeIs64Bit(true);
    EXPECT_EQ(toolkitListenerCount(), baselineListeners_) << "a hook was left with the toolkit";
    SavedVmTest::TearDown();
  }

  // Registers a new component with the window for handler (null: none);
  // refusing the hook, it takes the window-level path instead.
  jobject registerComponent(HostWindow& window, const TestHandler* handler,
                            bool refusesHook = false) {
    JNIEnv* env = mainThreadEnv();
    jobject local = refusesHook ? componentRefusingTheHook(env) : shownComponent(env);
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    components_[&window] = global;
    giveWindow(env, global, &window);
    const WNDPROC own = window.proc;
    registerKeyEventHandler(env, global, handler != nullptr ? handler->ref() : nullptr);
    // Subclassed only where the window's messages report the keys.
    EXPECT_EQ(window.proc, refusesHook ? keyWindowProc : own);
    return global;
  }

  jobject componentOf(HostWindow& window) { return components_.at(&window); }

  // A window that lives until the registrations are gone.
  HostWindow& newWindow() {
    windows_.emplace_back();
    windows_.back().proc = DefWindowProcW;
    return windows_.back();
  }

 private:
  std::map<HostWindow*, jobject> components_;
  std::deque<HostWindow> windows_;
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
  HostWindow* windows[kWindowCount] = {&newWindow(), &newWindow(), &newWindow()};
  registerComponent(*windows[kA], &a);
  registerComponent(*windows[kB], &b);
  registerComponent(*windows[kNullHandler], nullptr);

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("message " + std::to_string(i + 1));
    dispatchAwtKeyEvent(componentOf(*windows[step.window]), is64Bit, step.message, step.vk,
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

TEST_F(RegisteredComponents, ReportsOnlyTheRegisteredComponentsKeys) {
  TestHandler handler("RecordingHandler");
  TestHandler other("RecordingHandler");
  HostWindow& window = newWindow();
  HostWindow& otherWindow = newWindow();
  jobject canvas = registerComponent(window, &handler);
  jobject otherCanvas = registerComponent(otherWindow, &other);
  jobject unregistered = shownComponent(mainThreadEnv());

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
  HostWindow& window = newWindow();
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

// Which path reports a registration's keys.
enum class Path {
  kAwtEvents,    // the hook is installed: the window is not subclassed
  kWindowLevel,  // the AWT refused the hook: the subclass consumes and reports
};

class BothPaths : public RegisteredComponents {
 protected:
  void TearDown() override {
    awtComponentOf.clear();
    RegisteredComponents::TearDown();
  }

  // A component window with the AWT's procedure, registered.
  void registerWithAwtProc(HostWindow& window, const TestHandler& handler, Path path) {
    window.proc = awtComponentProc;
    awtComponentOf[&window] = registerComponent(window, &handler, path == Path::kWindowLevel);
  }

  static void deliver(HostWindow& window, Route route, const Step& step) {
    const LPARAM lParam = keyLParam(step.scan, step.extended);
    if (route == Route::kThroughTheWindow) {
      hostWin32::sendMessage(&window, step.message, step.vk, lParam);
    } else {
      awtComponentProc(&window, step.message, step.vk, lParam);
    }
  }
};

class EachRouteAlone : public BothPaths,
                       public ::testing::WithParamInterface<std::tuple<Route, Path>> {};

// Whichever way a key message comes, it is reported once. With the hook the
// window passes every message on to the AWT, whose key events report it;
// without, the subclass consumes it, so it never becomes a key event.
TEST_P(EachRouteAlone, ReportsEveryKeyOnce) {
  const auto& [route, path] = GetParam();
  TestHandler handler("RecordingHandler");
  HostWindow& window = newWindow();
  registerWithAwtProc(window, handler, path);
  awtKeyEvents = 0;
  const FilterCase& ctrlC = allSequences()[1];
  ASSERT_STREQ(ctrlC.name, "CtrlC");
  std::string expected;
  for (const Step& step : ctrlC.steps) {
    deliver(window, route, step);
    const std::string words = wordsFor(step.expected, "A");
    if (!words.empty()) expected += (expected.empty() ? "" : " ") + words;
  }
  const bool consumed = route == Route::kThroughTheWindow && path == Path::kWindowLevel;
  // Without the hook, keys that never reach the window are not heard.
  const bool heard = !(route == Route::kStraightToTheAwt && path == Path::kWindowLevel);
  EXPECT_EQ(handler.takeEvents(), heard ? expected : "");
  EXPECT_EQ(awtKeyEvents, consumed ? 0 : 4);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, EachRouteAlone,
    ::testing::Combine(::testing::Values(Route::kThroughTheWindow, Route::kStraightToTheAwt),
                       ::testing::Values(Path::kAwtEvents, Path::kWindowLevel)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param) == Route::kThroughTheWindow
                             ? "ThroughTheWindow"
                             : "StraightToTheAwt") +
             (std::get<1>(param.param) == Path::kAwtEvents ? "_Hooked" : "_WindowLevel");
    });

class InterleavedWithAltGr : public BothPaths,
                             public ::testing::WithParamInterface<std::tuple<FilterCase, Route>> {};

// Two streams at once, message by message in turn: a sequence of the table
// on one component, and AltGr on another by the other route, each through
// the path that hears it (the window stream without the hook, the AWT stream
// with it). Each handler gets what its own sequence gives alone: neither
// stream settles or swallows the other's held-back Ctrl.
TEST_P(InterleavedWithAltGr, NeitherStreamDisturbsTheOther) {
  const auto& [c, caseRoute] = GetParam();
  const FilterCase& altGr = allSequences()[3];
  ASSERT_STREQ(altGr.name, "AltGr");
  const Route altGrRoute =
      caseRoute == Route::kStraightToTheAwt ? Route::kThroughTheWindow : Route::kStraightToTheAwt;
  TestHandler caseHandler("RecordingHandler");
  TestHandler altGrHandler("RecordingHandler");
  HostWindow& caseWindow = newWindow();
  HostWindow& altGrWindow = newWindow();
  auto pathOf = [](Route route) {
    return route == Route::kThroughTheWindow ? Path::kWindowLevel : Path::kAwtEvents;
  };
  registerWithAwtProc(caseWindow, caseHandler, pathOf(caseRoute));
  registerWithAwtProc(altGrWindow, altGrHandler, pathOf(altGrRoute));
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
