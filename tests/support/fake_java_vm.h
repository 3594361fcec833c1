// A Java VM of the tests' own, seen through JNI: just the functions the
// library uses, each checked and recorded. It keeps track of every global
// and local reference, records each handler notification, and notes every
// misuse (a deleted reference used or deleted again, a JNI call made with an
// exception pending, a global reference created or deleted where the test
// forbids it) as a violation for the test to report.
#pragma once

#include <jni.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fake_java {

struct Notification {
  std::string handler;
  bool pressed;
  int code;
  bool operator==(const Notification& other) const {
    return handler == other.handler && pressed == other.pressed && code == other.code;
  }
};
void PrintTo(const Notification& notification, std::ostream* out);

inline Notification pressed(const std::string& handler, int code) { return {handler, true, code}; }
inline Notification released(const std::string& handler, int code) {
  return {handler, false, code};
}

JNIEnv* env();
JavaVM* vm();

// A new handler object named for the notifications, as Java would pass it
// to the entry points (a local reference of the calling frame).
// A handler whose class lacks "notifyKeyPressed" can be asked for.
jobject newHandler(const std::string& name, bool hasNotifyKeyPressed = true);

// A new java.awt.Component as Java would pass it to the entry points (a
// local reference of the calling frame). data is whatever the test wants
// the component to stand for (a window, say); componentData gives it back
// through any live reference to the component.
jobject newComponent(const std::string& name, void* data = nullptr);
void* componentData(jobject component);
// The object is garbage from now on: its weak references read as null.
void collect(jobject object);

// Makes AttachCurrentThread fail (JNI_ERR), and GetEnv answer that the
// thread is not attached (JNI_EDETACHED), until called again with false.
void failAttach(bool fail);
// AttachCurrentThread and GetEnv calls since the last take: the calls that
// get a thread its environment.
int takeAttachCalls();
bool exceptionPendingOnThisThread();
// Every NewGlobalRef and DeleteGlobalRef from now on must find the condition
// true, or it is a violation described by the text; null lifts the rule.
void requireForGlobalRefs(bool (*condition)(), const char* violationText);

// Makes GetJavaVM fail (JNI_ERR) until called again with false.
void failGetJavaVM(bool fail);
// Runs the hook in every call of that function until cleared with nullptr:
// a test's way to make something happen "meanwhile". The hook runs before
// NewGlobalRef creates the reference, after DeleteGlobalRef deletes it, and
// inside a handler's call (CallVoidMethod), before the call is recorded.
enum class HookedFunction { kNewGlobalRef, kDeleteGlobalRef, kHandlerCall };
void setHook(HookedFunction function, std::function<void()> hook);

std::vector<Notification> takeNotifications();
std::vector<std::string> takeViolations();
int liveGlobalRefs();
int liveLocalRefs();
int liveWeakGlobalRefs();
// Names of the objects that live global references point to, sorted.
std::vector<std::string> globallyReferencedHandlers();
// The same for live weak global references.
std::vector<std::string> weaklyReferencedObjects();
// DefineClass calls refused so far: a library whose definition was refused
// does not try again in that process.
int refusedClassDefinitions();

// For a stand-in that gives this VM more of Java than handlers and
// components (fake_awt.h): objects of its own, referenced
// and checked like every other, and the JNI functions it takes over.
namespace extension {

// An object's identity, whatever reference leads to it.
using ObjectId = const void*;

// The table the VM's environment uses; an extension replaces entries before
// the library's first call, keeping the previous ones to pass on to.
JNINativeInterface_& functions();

// The class of every component newComponent makes.
ObjectId componentClass();
ObjectId newClass(const std::string& name);
ObjectId newObject(const std::string& name, ObjectId objectClass, void* data);
ObjectId classOf(ObjectId object);
std::string nameOf(ObjectId object);
void* dataOf(ObjectId object);

// The object a reference leads to: null for null, for a collected object's
// weak reference, and for a deleted one (which is also a violation).
ObjectId objectOf(jobject reference, const char* function);
// A local reference the library must delete, and a reference as a native
// method gets its arguments (freed when the call returns, by the VM).
jobject newLocalRef(ObjectId object);
jobject argumentRef(ObjectId object);

void violation(const std::string& what);
// Leaves an exception pending on the calling thread, as a throwing Java
// method or a failed look-up does.
void throwException();
// A violation when an exception is pending on the calling thread.
void checkNoPendingException(const char* function);

}  // namespace extension
}  // namespace fake_java
