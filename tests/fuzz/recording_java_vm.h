// A Java VM for the fuzz targets, lighter than the tests' fake: fixed
// storage, nothing kept from one message to the next. It offers the JNI
// functions that registration and delivery use (it has no AWT: the hook's
// classes cannot be found), records each handler call, and ends the process
// (a finding for libFuzzer) at the first misuse: a JNI call made with an
// exception pending, a reference used after its deletion or deleted twice, a
// method ID it never gave, any other JNI function.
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

// Forgets the calls recorded so far.
void clearCalls();
// Handler calls since clearCalls(); only the first kMaxRecordedCalls are kept.
int callCount();
const Call& call(int index);

bool exceptionPending();
// Local references made and not yet deleted.
int liveLocalReferences();

}  // namespace recording_java
