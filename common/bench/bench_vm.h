// What every event-path benchmark program shares: the JDK's own VM embedded
// through the invocation API (headless AWT loaded, the benchmark handler
// classes on its class path, no -Xcheck:jni, whose checks would be timed
// too), the handlers, the checks run before anything is timed, and the
// floor every path is compared with.
#pragma once

#include <jni.h>

// Creates the VM on the calling thread and loads the AWT the way an
// application does. Ends the process when it cannot.
JNIEnv* startBenchVm();
JavaVM* benchVm();

// A new strokelink.bench.<simpleName> (EmptyHandler, CountingHandler), held
// by a global reference.
jobject newBenchHandler(const char* simpleName);
// A new strokelink.bench.BenchComponent, held by a global reference: a
// heavyweight component with a native window, which takes the library's AWT
// hook or refuses it.
jobject newBenchComponent(bool refusesHook);

// A KeyEvent of component (KEY_PRESSED 401 or KEY_RELEASED 402) as the AWT
// makes one for the A key, held by a global reference.
jobject newKeyEvent(jobject component, jint id);

// What a CountingHandler received since the last call.
struct HandlerCounts {
  int presses;
  int releases;
  int lastCode;
};
HandlerCounts takeCounts(jobject countingHandler);

// A check before timing: prints what failed and ends the process with
// status 1 when condition is false.
void require(bool condition, const char* what);
// The same for "no Java exception is pending".
void requireNoPendingException(const char* where);

// The floor: the handler's methods called through a bare CallVoidMethod with
// method ids looked up once, alternately the press and the release, as each
// path alternates them. Registered as the benchmark "floor".
void registerFloorBenchmark(jobject emptyHandler);

// The VM calls a delivery makes besides the upcall, each alone:
// ExceptionCheck, and GetEnv of an attached thread. Registered as
// "part/exception_check" and "part/get_env".
void registerPartBenchmarks(jobject handler);
