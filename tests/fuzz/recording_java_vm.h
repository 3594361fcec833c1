// A Java VM for the fuzz targets, lighter than the tests' fake: fixed
// storage, nothing kept from one message to the next. It offers the JNI
// functions that registration and delivery use, records each handler call,
// and ends the process (a finding for libFuzzer) at the first misuse: a JNI
// call made with an exception pending, a reference used after its deletion
// or deleted twice, a method ID it never gave, any other JNI function.
//
// It has no AWT (the hook's classes cannot be found) until enableAwt(): then
// it defines the library's hook class from the bytes the library carries,
// binds its native methods, runs its install and remove as AwtKeyHook does,
// and hands key events carrying a native message to the bound native
// method, as the tests' fake AWT (tests/support/fake_awt.h) does with the
// tests' heavier VM.
#pragma once

#include <jni.h>

namespace recording_java {

// The handlers the fuzz targets register: two ordinary ones, one whose class
// lacks "notifyKeyPressed" (it gets only releases), and one whose methods
// throw.
enum HandlerId { kHandlerA, kHandlerB, kReleaseOnly, kThrowing, kHandlerCount };

struct Call {
  HandlerId handler;
  bool pressed;
  int code;  // as the VM reads the argument: a jshort
};

inline constexpr int kMaxRecordedCalls = 8;

JNIEnv* env();
JavaVM* vm();
// The handler's object, as Java passes it to the entry points.
jobject handler(HandlerId id);
// The handler a reference (of any kind) points to; -1 for null.
int handlerIdOf(jobject reference);

// The components the fuzz targets register, one per window.
inline constexpr int kComponentCount = 5;
jobject component(int index);

// Global and weak global references made and not yet deleted.
int liveGlobalReferences();

// Gives the VM its AWT, before the library's first registration: every
// component has its window.
void enableAwt();
bool awtEnabled();
// Whether the library has defined its hook class (which it then holds by a
// weak reference for the life of the process).
bool hookClassHeld();

// KeyEvent.KEY_PRESSED and KEY_RELEASED.
inline constexpr jint kKeyPressed = 401;
inline constexpr jint kKeyReleased = 402;

// The component's first attached hook by slot, as AwtKeyHook hands it the
// component's key events: false when it has none.
bool firstHookOf(int component, jint* slot, jlong* serial);
// An AWT key event of the component whose native data holds the bytes (at
// most 64), handed to its first hook through the bound native method, on
// the calling thread. False when the component has no hook, and nothing is
// called.
bool dispatchKeyEvent(int component, jint id, const void* bytes, int size);

// Forgets the calls recorded so far.
void clearCalls();
// Handler calls since clearCalls(); only the first kMaxRecordedCalls are kept.
int callCount();
const Call& call(int index);

bool exceptionPending();
// Local references made and not yet deleted.
int liveLocalReferences();

}  // namespace recording_java
