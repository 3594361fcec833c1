// What the load and concurrency tests of the Windows core share: the
// counting Java handler, the key message cycle they send, and AWT key
// events carrying Windows messages, as the AWT makes them.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "fake_java_vm.h"
#include "win32/win32_api.h"

// A strokelink.testhandlers.CountingHandler, held by a global reference.
// Usable on any attached thread. Each call spins that many times before it
// counts.
class CountingHandler {
 public:
  explicit CountingHandler(int spinsPerCall = 0);
  ~CountingHandler();
  CountingHandler(const CountingHandler&) = delete;
  CountingHandler& operator=(const CountingHandler&) = delete;

  jobject ref() const { return ref_; }
  long presses() const;
  long releases() const;
  long codeSum() const;
  long callsAfterUnregistration() const;
  // Tells the handler its unregistration has returned.
  void unregistered() const;

 private:
  long callLong(const char* method) const;
  jobject ref_;
};

struct KeyMessageStep {
  UINT message;
  WPARAM vk;
  LPARAM lParam;
};

// Ctrl+C, AltGr and Pause, each from its first press to its last release, as
// the filter's sequence table has them (US layout): the filter's state is
// the same at the end of the cycle as at its start.
struct KeyCycle {
  std::vector<KeyMessageStep> steps;
  long presses;  // the notifications one cycle gives
  long releases;
  long codeSum;
};
const KeyCycle& keyCycle();

// A new java.awt.Canvas (a local reference of the calling thread).
jobject newCanvas(JNIEnv* env);

// Java key events of the component for the cycle's messages, each carrying
// its MSG (64-bit layout) as the AWT's native data: a global reference to an
// AWTEvent[].
jobjectArray keyEventsOfCycle(JNIEnv* env, jobject component);

// Hands the events to the toolkit's listeners, rounds times over
// (strokelink.testhandlers.KeyEventRounds).
void dispatchRounds(JNIEnv* env, jobjectArray events, int rounds);

// One key event of the component carrying the message, to the toolkit's
// listeners.
void dispatchKeyMessage(JNIEnv* env, jobject component, UINT message, WPARAM wParam, LPARAM lParam);

// A handler's notifications as a RecordingHandler records them: "P29 R29"
// (null handler: everyone's).
std::string wordsFor(const std::vector<fake_java::Notification>& notifications,
                     const char* handler = nullptr);

// The toolkit's listener count.
int toolkitListeners(JNIEnv* env);
