/*
 * Builds the Java side of the Windows core's load tests. It provides a counting handler reached
 * through a global reference on any attached thread, and one cycle of key messages taken from the
 * filter's sequence table, together with the notification totals the cycle should produce. It also
 * makes AWT KeyEvents whose bdata field holds a 48-byte MSG image. Events reach the toolkit's
 * listeners through KeyEventRounds, and wordsFor turns recorded notifications into the P/R words
 * the tests compare.
 */
#include "key_event_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "java_vm.h"
#include "win32/tests/filter_sequences.h"

namespace {

constexpr jint kKeyPressed = 401;
constexpr jint kKeyReleased = 402;
// The MSG's own window: a frame's, never the component's on today's runtimes.
constexpr std::uint64_t kFrameWindow = 0x0BADF00D;

void checkNoException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return;
  env->ExceptionDescribe();
  env->ExceptionClear();
  ADD_FAILURE() << what << " threw";
}

jclass testClass(JNIEnv* env, const char* name) {
  jclass found = env->FindClass(name);
  checkNoException(env, name);
  return found;
}

// Writes the low width bytes of value, least significant first: value 0x0100 with width 2 gives
// bytes 0x00, 0x01.
void putLittleEndian(jbyte* bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<jbyte>(value >> (8 * i));
  }
}

// MSG as a 64-bit Windows runtime lays it out.
jbyteArray nativeMessage(JNIEnv* env, const KeyMessageStep& step) {
  jbyte bytes[48];
  // Every byte is preset, so bytes not written below, such as the 16 after the lParam, hold a
  // known fill.
  for (jbyte& byte : bytes) byte = static_cast<jbyte>(0xCC);
  // Offsets follow the 64-bit MSG: hwnd at 0, message at 8 with four padding bytes at 12, wParam
  // at 16 and lParam at 24.
  putLittleEndian(bytes, 0, kFrameWindow, 8);
  putLittleEndian(bytes, 8, step.message, 4);
  putLittleEndian(bytes, 12, 0, 4);
  putLittleEndian(bytes, 16, step.vk, 8);
  putLittleEndian(bytes, 24, static_cast<std::uint64_t>(step.lParam), 8);
  jbyteArray data = env->NewByteArray(sizeof bytes);
  env->SetByteArrayRegion(data, 0, sizeof bytes, bytes);
  return data;
}

KeyCycle makeKeyCycle() {
  KeyCycle cycle{};
  // Sequences are taken in this order, each appended whole, so the cycle runs Ctrl+C, then AltGr,
  // then Pause; a name absent from the table adds nothing.
  for (const char* name : {"CtrlC", "AltGr", "Pause"}) {
    for (const filter_sequences::FilterCase& c : filter_sequences::allSequences()) {
      if (std::string(c.name) != name) continue;
      for (const filter_sequences::Step& step : c.steps) {
        cycle.steps.push_back({step.message, step.vk, keyLParam(step.scan, step.extended)});
        for (const auto& notification : step.expected) {
          // Each expected notification counts once toward presses or releases, and its code goes
          // into codeSum, giving the totals one dispatched cycle should add to a CountingHandler.
          ++(notification.pressed ? cycle.presses : cycle.releases);
          cycle.codeSum += notification.code;
        }
      }
    }
  }
  return cycle;
}

}  // namespace

CountingHandler::CountingHandler(int spinsPerCall) : ref_(nullptr) {
  JNIEnv* env = attachedEnv();
  jclass handlerClass = testClass(env, "strokelink/testhandlers/CountingHandler");
  if (handlerClass == nullptr) return;
  jobject local = env->NewObject(handlerClass, env->GetMethodID(handlerClass, "<init>", "(I)V"),
                                 static_cast<jint>(spinsPerCall));
  checkNoException(env, "new CountingHandler");
  // The global reference lets the handler be used from other threads; the local reference is
  // deleted once the global one is taken.
  ref_ = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  env->DeleteLocalRef(handlerClass);
}

CountingHandler::~CountingHandler() {
  // attachedEnv is null on an unattached thread, so the destructor must run on an attached one.
  if (ref_ != nullptr) attachedEnv()->DeleteGlobalRef(ref_);
}

long CountingHandler::callLong(const char* method) const {
  JNIEnv* env = attachedEnv();
  jclass handlerClass = env->GetObjectClass(ref_);
  const jlong value = env->CallLongMethod(ref_, env->GetMethodID(handlerClass, method, "()J"));
  checkNoException(env, method);
  env->DeleteLocalRef(handlerClass);
  return static_cast<long>(value);
}

long CountingHandler::presses() const { return callLong("presses"); }
long CountingHandler::releases() const { return callLong("releases"); }
long CountingHandler::codeSum() const { return callLong("codeSum"); }
long CountingHandler::callsAfterUnregistration() const {
  return callLong("callsAfterUnregistration");
}

void CountingHandler::unregistered() const {
  JNIEnv* env = attachedEnv();
  jclass handlerClass = env->GetObjectClass(ref_);
  env->CallVoidMethod(ref_, env->GetMethodID(handlerClass, "unregistered", "()V"));
  checkNoException(env, "unregistered");
  env->DeleteLocalRef(handlerClass);
}

const KeyCycle& keyCycle() {
  // Built once, on first use; a function-local static is initialised thread-safely in C++11, so
  // concurrent tests share one cycle.
  static const KeyCycle cycle = makeKeyCycle();
  return cycle;
}

jobject newCanvas(JNIEnv* env) {
  jclass canvasClass = testClass(env, "java/awt/Canvas");
  jobject canvas = env->NewObject(canvasClass, env->GetMethodID(canvasClass, "<init>", "()V"));
  checkNoException(env, "new Canvas");
  env->DeleteLocalRef(canvasClass);
  return canvas;
}

// The AWT's key event of the component for the message, carrying it.
jobject keyEventCarrying(JNIEnv* env, jobject component, const KeyMessageStep& step) {
  jclass keyEventClass = testClass(env, "java/awt/event/KeyEvent");
  jclass awtEventClass = testClass(env, "java/awt/AWTEvent");
  // Down messages, including WM_SYSKEYDOWN, become KEY_PRESSED events, and every other message
  // becomes KEY_RELEASED.
  const bool down = step.message == WM_KEYDOWN || step.message == WM_SYSKEYDOWN;
  jobject event = env->NewObject(
      keyEventClass, env->GetMethodID(keyEventClass, "<init>", "(Ljava/awt/Component;IJIIC)V"),
      component, down ? kKeyPressed : kKeyReleased, jlong{0}, jint{0}, jint{0x41}, jchar{0xFFFF});
  checkNoException(env, "new KeyEvent");
  jbyteArray data = nativeMessage(env, step);
  // bdata is the AWTEvent field that carries the native message, set directly through JNI.
  env->SetObjectField(event, env->GetFieldID(awtEventClass, "bdata", "[B"), data);
  env->DeleteLocalRef(data);
  env->DeleteLocalRef(awtEventClass);
  env->DeleteLocalRef(keyEventClass);
  return event;
}

jobjectArray keyEventsOfCycle(JNIEnv* env, jobject component) {
  jclass awtEventClass = testClass(env, "java/awt/AWTEvent");
  const std::vector<KeyMessageStep>& steps = keyCycle().steps;
  jobjectArray events =
      env->NewObjectArray(static_cast<jsize>(steps.size()), awtEventClass, nullptr);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    jobject event = keyEventCarrying(env, component, steps[i]);
    env->SetObjectArrayElement(events, static_cast<jsize>(i), event);
    env->DeleteLocalRef(event);
  }
  // A global reference, so the array can be dispatched from any thread and over many rounds; the
  // caller deletes it.
  auto global = static_cast<jobjectArray>(env->NewGlobalRef(events));
  env->DeleteLocalRef(events);
  env->DeleteLocalRef(awtEventClass);
  return global;
}

void dispatchKeyMessage(JNIEnv* env, jobject component, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  jclass awtEventClass = testClass(env, "java/awt/AWTEvent");
  jobjectArray events = env->NewObjectArray(1, awtEventClass, nullptr);
  jobject event = keyEventCarrying(env, component, {message, wParam, lParam});
  env->SetObjectArrayElement(events, 0, event);
  // One round of one event, taking the same path as the arrays from keyEventsOfCycle.
  dispatchRounds(env, events, 1);
  env->DeleteLocalRef(event);
  env->DeleteLocalRef(events);
  env->DeleteLocalRef(awtEventClass);
}

void dispatchRounds(JNIEnv* env, jobjectArray events, int rounds) {
  jclass rounder = testClass(env, "strokelink/testhandlers/KeyEventRounds");
  env->CallStaticVoidMethod(rounder,
                            env->GetStaticMethodID(rounder, "dispatch", "([Ljava/awt/AWTEvent;I)V"),
                            events, rounds);
  checkNoException(env, "KeyEventRounds.dispatch");
  env->DeleteLocalRef(rounder);
}

std::string wordsFor(const std::vector<fake_java::Notification>& notifications,
                     const char* handler) {
  std::string words;
  for (const fake_java::Notification& notification : notifications) {
    // A null handler keeps every notification; otherwise only those recorded for that handler are
    // kept.
    if (handler != nullptr && notification.handler != handler) continue;
    if (!words.empty()) words += ' ';
    // A press of code 29 and its release give "P29 R29".
    words += (notification.pressed ? "P" : "R") + std::to_string(notification.code);
  }
  return words;
}

int toolkitListeners(JNIEnv* env) {
  jclass events = testClass(env, "strokelink/testhandlers/AwtEvents");
  const int count = env->CallStaticIntMethod(
      events, env->GetStaticMethodID(events, "toolkitListenerCount", "()I"));
  checkNoException(env, "toolkitListenerCount");
  env->DeleteLocalRef(events);
  return count;
}
