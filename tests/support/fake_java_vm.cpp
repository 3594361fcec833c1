/*
 * A fake JNI environment and VM for tests: one function table whose every entry first aborts the
 * program, then is filled with the few JNI functions the library may call. Each of these checks
 * the call (an exception pending, a deleted or foreign reference, a test's condition on global
 * references) and records a breach as a violation instead of failing. Objects and references live
 * in deques under one mutex, and every jobject is a pointer to a Ref. Handler calls become
 * notifications, which tests read and reset through the take functions. Hooks set on NewGlobalRef,
 * DeleteGlobalRef and handler calls run outside the mutex.
 */
#include "fake_java_vm.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "jni_function_traps.h"

namespace fake_java {
namespace {

// One Java object or class; objectClass is null for the two handler classes and for nothing else
// made here, and data is only set for components and extension objects.
struct Object {
  std::string name;
  bool isClass;
  const Object* objectClass;
  bool hasNotifyKeyPressed;  // of a class
  void* data;                // of a component: what the test made it for
  bool collected;            // garbage: its weak references read as null
};

// kArgument marks references made for objects the test hands to the library; they are counted by
// no counter, and any delete function given one records a violation, since its kind never matches.
enum class RefKind { kArgument, kGlobal, kLocal, kWeak };

// Every jobject handed to the library points to one of these.
struct Ref {
  // Lets resolve and deleteRef tell a Ref from any other pointer passed in as a jobject.
  static constexpr unsigned kMagic = 0x52454621;
  unsigned magic;
  RefKind kind;
  const Object* target;
  // Cleared by deleteRef; the Ref itself stays in the deque.
  bool alive;
};

// Method IDs are the addresses of these two distinct objects; their values never matter, only the
// address recordCall compares.
const char kPressedMethodId = 0;
const char kReleasedMethodId = 0;

// Guards all state below except exceptionPending, which is per thread.
std::mutex mutex;
// Never shrunk: a stale reference the library still holds stays readable,
// so its use is reported rather than crashing the test program.
std::deque<Object> objects;
// A deque, so the Ref pointers handed out as jobjects stay valid as more are pushed.
std::deque<Ref> refs;
// Made on first use by classOfHandlers.
const Object* handlerClasses[2];  // without and with "notifyKeyPressed"
const Object* componentClassObject;
std::vector<Notification> notifications;
std::vector<std::string> violations;
// Live references of each counted kind, raised by newRef and lowered only by a first, matching
// delete.
int globalRefs;
int localRefs;
int weakRefs;
int refusedDefinitions;
bool getJavaVmFails;
bool attachFails;
int attachCalls;
// Checked on every NewGlobalRef and DeleteGlobalRef; a false answer records a violation with
// globalRefConditionText appended.
bool (*globalRefCondition)();
const char* globalRefConditionText;
std::function<void()> newGlobalRefHook;
std::function<void()> deleteGlobalRefHook;
std::function<void()> handlerCallHook;
// Per thread, as JNI exceptions are; set by GetMethodID, FindClass, DefineClass and
// throwException, cleared only by ExceptionClear.
thread_local bool exceptionPending;

// Filled once by installTables; theEnv and theVm are the only env and VM handed out.
JNINativeInterface_ functions;
JNIEnv_ theEnv;
JNIInvokeInterface_ invokeFunctions;
JavaVM_ theVm;

void violation(const std::string& what) { violations.push_back(what); }

// The caller holds the mutex; the returned pointer stays valid because refs is a deque.
Ref* newRef(RefKind kind, const Object* target) {
  refs.push_back(Ref{Ref::kMagic, kind, target, true});
  if (kind == RefKind::kGlobal) ++globalRefs;
  if (kind == RefKind::kLocal) ++localRefs;
  if (kind == RefKind::kWeak) ++weakRefs;
  return &refs.back();
}

// Handler classes have no class of their own, so GetObjectClass on one returns null.
const Object* classOfHandlers(bool hasNotifyKeyPressed) {
  const Object*& handlerClass = handlerClasses[hasNotifyKeyPressed ? 1 : 0];
  if (handlerClass == nullptr) {
    objects.push_back(Object{"Handler class", true, nullptr, hasNotifyKeyPressed, nullptr, false});
    handlerClass = &objects.back();
  }
  return handlerClass;
}

// java/lang/Class, the class of every class the extensions make.
const Object* classOfClasses() {
  // java/lang/Class is made its own class.
  static const Object* classClass = nullptr;
  if (classClass == nullptr) {
    objects.push_back(Object{"java/lang/Class", true, nullptr, false, nullptr, false});
    objects.back().objectClass = &objects.back();
    classClass = &objects.back();
  }
  return classClass;
}

const Object* newClassObject(const std::string& name) {
  objects.push_back(Object{name, true, classOfClasses(), false, nullptr, false});
  return &objects.back();
}

const Object* classOfComponents() {
  if (componentClassObject == nullptr) componentClassObject = newClassObject("java/awt/Component");
  return componentClassObject;
}

// The object a reference points to; null (and a violation) for a deleted
// or foreign one.
const Object* resolve(jobject object, const char* function) {
  // A null reference gives null without a violation, so a null jobject reads as null everywhere.
  auto* ref = reinterpret_cast<Ref*>(object);
  if (ref == nullptr) return nullptr;
  if (ref->magic != Ref::kMagic) {
    violation(std::string(function) + " on something that is no reference");
    return nullptr;
  }
  if (!ref->alive) {
    violation(std::string(function) + " on a deleted reference to " + ref->target->name);
    return nullptr;
  }
  return ref->target;
}

// A weak reference to a collected object stands for null.
const Object* identityOf(jobject object, const char* function) {
  // Used where identity matters: after collect(x), IsSameObject(weakRefToX, nullptr) finds null on
  // both sides and answers true.
  const Object* target = resolve(object, function);
  return target != nullptr && target->collected ? nullptr : target;
}

void checkNoPendingException(const char* function) {
  if (exceptionPending) violation(std::string(function) + " called with an exception pending");
}

void checkGlobalRefCondition(const char* function) {
  if (globalRefCondition != nullptr && !globalRefCondition()) {
    violation(std::string(function) + " " + globalRefConditionText);
  }
}

jint JNICALL getJavaVM(JNIEnv* /*env*/, JavaVM** result) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("GetJavaVM");
  // Set by failGetJavaVM.
  if (getJavaVmFails) {
    *result = nullptr;
    return JNI_ERR;
  }
  *result = &theVm;
  return JNI_OK;
}

// Runs a hook with the fake's mutex released, so that it may wait for
// another thread that uses JNI.
void runHook(const std::function<void()>& slot) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> guard(mutex);
    hook = slot;
  }
  if (hook) hook();
}

jobject JNICALL newGlobalRef(JNIEnv* /*env*/, jobject object) {
  // The hook runs before any check, so what it does is seen by them.
  runHook(newGlobalRefHook);
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("NewGlobalRef");
  checkGlobalRefCondition("NewGlobalRef");
  const Object* target = resolve(object, "NewGlobalRef");
  return target != nullptr ? reinterpret_cast<jobject>(newRef(RefKind::kGlobal, target)) : nullptr;
}

// Null is ignored; a foreign or other-kind reference and a second delete each record a violation
// and leave the counters alone.
void deleteRef(jobject object, RefKind kind, const char* function) {
  auto* ref = reinterpret_cast<Ref*>(object);
  if (ref == nullptr) return;
  if (ref->magic != Ref::kMagic || ref->kind != kind) {
    violation(std::string(function) + " on a reference of another kind");
    return;
  }
  if (!ref->alive) {
    violation(std::string(function) + " on an already deleted reference to " + ref->target->name);
    return;
  }
  ref->alive = false;
  if (kind == RefKind::kGlobal) --globalRefs;
  if (kind == RefKind::kLocal) --localRefs;
  if (kind == RefKind::kWeak) --weakRefs;
}

void JNICALL deleteGlobalRef(JNIEnv* /*env*/, jobject object) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    checkGlobalRefCondition("DeleteGlobalRef");
    deleteRef(object, RefKind::kGlobal, "DeleteGlobalRef");
  }
  // Runs after the reference is already dead.
  runHook(deleteGlobalRefHook);
}

jobject JNICALL newLocalRef(JNIEnv* /*env*/, jobject object) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("NewLocalRef");
  // Through identityOf, so a weak reference to a collected object gives null, as a VM gives for a
  // cleared weak reference.
  const Object* target = identityOf(object, "NewLocalRef");
  return target != nullptr ? reinterpret_cast<jobject>(newRef(RefKind::kLocal, target)) : nullptr;
}

void JNICALL deleteLocalRef(JNIEnv* /*env*/, jobject object) {
  std::lock_guard<std::mutex> guard(mutex);
  deleteRef(object, RefKind::kLocal, "DeleteLocalRef");
}

jweak JNICALL newWeakGlobalRef(JNIEnv* /*env*/, jobject object) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("NewWeakGlobalRef");
  const Object* target = resolve(object, "NewWeakGlobalRef");
  return target != nullptr ? reinterpret_cast<jweak>(newRef(RefKind::kWeak, target)) : nullptr;
}

void JNICALL deleteWeakGlobalRef(JNIEnv* /*env*/, jweak object) {
  std::lock_guard<std::mutex> guard(mutex);
  deleteRef(object, RefKind::kWeak, "DeleteWeakGlobalRef");
}

// Two nulls compare equal, as do a null and a weak reference to a collected object.
jboolean JNICALL isSameObject(JNIEnv* /*env*/, jobject a, jobject b) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("IsSameObject");
  return identityOf(a, "IsSameObject") == identityOf(b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

jclass JNICALL getObjectClass(JNIEnv* /*env*/, jobject object) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("GetObjectClass");
  const Object* target = resolve(object, "GetObjectClass");
  if (target == nullptr || target->objectClass == nullptr) return nullptr;
  // A counted local reference, so one the library forgets to delete shows in liveLocalRefs.
  return reinterpret_cast<jclass>(newRef(RefKind::kLocal, target->objectClass));
}

jmethodID JNICALL getMethodID(JNIEnv* /*env*/, jclass objectClass, const char* name,
                              const char* signature) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("GetMethodID");
  const Object* target = resolve(objectClass, "GetMethodID");
  // Only a class object has methods; an instance or a dead reference gives null without an
  // exception.
  if (target == nullptr || !target->isClass) return nullptr;
  // Only (S)V is known: notifyKeyPressed on a handler class made with it, notifyKeyReleased on any
  // class. Asking a handler class made without it for notifyKeyPressed leaves NoSuchMethodError
  // pending and returns null.
  if (std::strcmp(signature, "(S)V") == 0) {
    if (std::strcmp(name, "notifyKeyPressed") == 0 && target->hasNotifyKeyPressed) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kPressedMethodId));
    }
    if (std::strcmp(name, "notifyKeyReleased") == 0) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kReleasedMethodId));
    }
  }
  exceptionPending = true;  // NoSuchMethodError
  return nullptr;
}

// The handler-call hook runs first without the lock; then the call is checked and recorded as
// handler name, press or release, and code.
void recordCall(jobject object, jmethodID method, jint argument) {
  runHook(handlerCallHook);
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("CallVoidMethod");
  const Object* target = resolve(object, "CallVoidMethod");
  if (target == nullptr) return;
  // An ID is accepted only if it is one of the two addresses GetMethodID gives.
  const auto* id = reinterpret_cast<const char*>(method);
  if (id != &kPressedMethodId && id != &kReleasedMethodId) {
    violation("CallVoidMethod with a method ID that GetMethodID did not give");
    return;
  }
  // The VM reads the argument as a jshort.
  notifications.push_back({target->name, id == &kPressedMethodId, static_cast<jshort>(argument)});
}

void JNICALL callVoidMethod(JNIEnv* /*env*/, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  // A jshort passed through "..." is promoted to int, so it is read as a jint and narrowed in
  // recordCall; only the first argument is read.
  const jint argument = va_arg(args, jint);
  va_end(args);
  recordCall(object, method, argument);
}

void JNICALL callVoidMethodV(JNIEnv* /*env*/, jobject object, jmethodID method, va_list args) {
  recordCall(object, method, va_arg(args, jint));
}

void JNICALL callVoidMethodA(JNIEnv* /*env*/, jobject object, jmethodID method,
                             const jvalue* args) {
  // The array form carries the argument as a jshort already.
  recordCall(object, method, args[0].s);
}

// This VM has no AWT: the library's AWT-level hook cannot be had. Finding
// the hook's class fails, and so does defining it, each with an exception
// pending, as a VM whose AWT cannot be loaded would answer. The class file
// offered must still look like one.
jclass JNICALL findClass(JNIEnv* /*env*/, const char* /*name*/) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("FindClass");
  exceptionPending = true;  // NoClassDefFoundError
  return nullptr;
}

jclass JNICALL defineClass(JNIEnv* /*env*/, const char* name, jobject loader, const jbyte* bytes,
                           jsize size) {
  std::lock_guard<std::mutex> guard(mutex);
  checkNoPendingException("DefineClass");
  // The class file's leading magic bytes; only these are checked, the rest of the bytes are never
  // read.
  constexpr unsigned char kClassFileMagic[] = {0xCA, 0xFE, 0xBA, 0xBE};
  if (name == nullptr || bytes == nullptr || size < 4 ||
      std::memcmp(bytes, kClassFileMagic, sizeof kClassFileMagic) != 0) {
    violation("DefineClass given no class file");
  }
  // The loader is resolved only so that a deleted reference to it is reported.
  if (loader != nullptr) resolve(loader, "DefineClass");
  // Counted before refusing, so refusedClassDefinitions shows that the library tried.
  ++refusedDefinitions;
  exceptionPending = true;  // NoClassDefFoundError: java/awt/event/AWTEventListener
  return nullptr;
}

jboolean JNICALL exceptionCheck(JNIEnv* /*env*/) { return exceptionPending ? JNI_TRUE : JNI_FALSE; }

void JNICALL exceptionClear(JNIEnv* /*env*/) { exceptionPending = false; }

jint JNICALL attachCurrentThread(JavaVM* /*vm*/, void** result, void* /*args*/) {
  std::lock_guard<std::mutex> guard(mutex);
  // Every call is counted, failed ones too.
  ++attachCalls;
  if (attachFails) {
    *result = nullptr;
    return JNI_ERR;
  }
  *result = &theEnv;
  return JNI_OK;
}

// A thread whose attach fails is one that is not attached.
jint JNICALL getEnv(JavaVM* /*vm*/, void** result, jint /*version*/) {
  std::lock_guard<std::mutex> guard(mutex);
  // Counted in the same tally as AttachCurrentThread, so takeAttachCalls sums both.
  ++attachCalls;
  if (attachFails) {
    *result = nullptr;
    return JNI_EDETACHED;
  }
  *result = &theEnv;
  return JNI_OK;
}

// Any JNI function the library is not expected to call lands here.
void JNICALL unexpectedFunction() {
  std::fputs("fake Java VM: the library called a JNI function it has no business calling\n",
             stderr);
  // Aborts rather than returning, since no return value would suit every signature.
  std::abort();
}

bool installTables() {
  // Traps go in first, so every entry not set below aborts.
  fillWithTraps(functions, unexpectedFunction);
  functions.GetJavaVM = getJavaVM;
  functions.NewGlobalRef = newGlobalRef;
  functions.DeleteGlobalRef = deleteGlobalRef;
  functions.NewLocalRef = newLocalRef;
  functions.DeleteLocalRef = deleteLocalRef;
  functions.NewWeakGlobalRef = newWeakGlobalRef;
  functions.DeleteWeakGlobalRef = deleteWeakGlobalRef;
  functions.IsSameObject = isSameObject;
  functions.GetObjectClass = getObjectClass;
  functions.GetMethodID = getMethodID;
  functions.CallVoidMethod = callVoidMethod;
  functions.CallVoidMethodV = callVoidMethodV;
  functions.CallVoidMethodA = callVoidMethodA;
  functions.ExceptionCheck = exceptionCheck;
  functions.ExceptionClear = exceptionClear;
  functions.FindClass = findClass;
  functions.DefineClass = defineClass;
  theEnv.functions = &functions;

  fillWithTraps(invokeFunctions, unexpectedFunction);
  invokeFunctions.AttachCurrentThread = attachCurrentThread;
  invokeFunctions.GetEnv = getEnv;
  theVm.functions = &invokeFunctions;
  // Returns a value so env() can run it through a static initialised once, which C++ makes
  // thread-safe.
  return true;
}

}  // namespace

// The googletest printer for Notification, found by argument-dependent lookup; a press of code 65
// to handler "h" prints as "press 65 to h".
void PrintTo(const Notification& notification, std::ostream* out) {
  *out << (notification.pressed ? "press " : "release ") << notification.code << " to "
       << notification.handler;
}

JNIEnv* env() {
  static const bool installed = installTables();
  return installed ? &theEnv : nullptr;
}

// The VM exists whenever the env does.
JavaVM* vm() { return env() != nullptr ? &theVm : nullptr; }

// The handler's reference is an argument reference: uncounted, and not deletable by the library.
jobject newHandler(const std::string& name, bool hasNotifyKeyPressed) {
  std::lock_guard<std::mutex> guard(mutex);
  objects.push_back(
      Object{name, false, classOfHandlers(hasNotifyKeyPressed), false, nullptr, false});
  return reinterpret_cast<jobject>(newRef(RefKind::kArgument, &objects.back()));
}

jobject newComponent(const std::string& name, void* data) {
  std::lock_guard<std::mutex> guard(mutex);
  objects.push_back(Object{name, false, classOfComponents(), false, data, false});
  return reinterpret_cast<jobject>(newRef(RefKind::kArgument, &objects.back()));
}

void* componentData(jobject component) {
  std::lock_guard<std::mutex> guard(mutex);
  // A collected component gives null, not its data.
  const Object* target = identityOf(component, "componentData");
  return target != nullptr ? target->data : nullptr;
}

// The object's references stay alive; only identityOf reads them as null from now on.
void collect(jobject object) {
  std::lock_guard<std::mutex> guard(mutex);
  if (const Object* target = resolve(object, "collect"))
    const_cast<Object*>(target)->collected = true;
}

void failGetJavaVM(bool fail) {
  std::lock_guard<std::mutex> guard(mutex);
  getJavaVmFails = fail;
}

void failAttach(bool fail) {
  std::lock_guard<std::mutex> guard(mutex);
  attachFails = fail;
}

int takeAttachCalls() {
  std::lock_guard<std::mutex> guard(mutex);
  // Returns the tally since the last take and starts it again at zero.
  return std::exchange(attachCalls, 0);
}

// No lock needed: the flag is thread-local.
bool exceptionPendingOnThisThread() { return exceptionPending; }

// A null condition turns the check off; the text must outlive the condition's use, since only the
// pointer is kept.
void requireForGlobalRefs(bool (*condition)(), const char* violationText) {
  std::lock_guard<std::mutex> guard(mutex);
  globalRefCondition = condition;
  globalRefConditionText = violationText;
}

// An empty function clears the hook, as runHook calls only a non-empty one.
void setHook(HookedFunction function, std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(mutex);
  switch (function) {
    case HookedFunction::kNewGlobalRef:
      newGlobalRefHook = std::move(hook);
      break;
    case HookedFunction::kDeleteGlobalRef:
      deleteGlobalRefHook = std::move(hook);
      break;
    case HookedFunction::kHandlerCall:
      handlerCallHook = std::move(hook);
      break;
  }
}

std::vector<Notification> takeNotifications() {
  std::lock_guard<std::mutex> guard(mutex);
  // Returns what was recorded and empties the record, so each test reads only its own.
  return std::exchange(notifications, {});
}

std::vector<std::string> takeViolations() {
  std::lock_guard<std::mutex> guard(mutex);
  return std::exchange(violations, {});
}

int liveGlobalRefs() {
  std::lock_guard<std::mutex> guard(mutex);
  return globalRefs;
}

int liveLocalRefs() {
  std::lock_guard<std::mutex> guard(mutex);
  return localRefs;
}

int liveWeakGlobalRefs() {
  std::lock_guard<std::mutex> guard(mutex);
  return weakRefs;
}

namespace {

// Sorted, so the order in which references were made does not matter to a test; names of collected
// objects are still listed.
std::vector<std::string> namesReferenced(RefKind kind) {
  std::lock_guard<std::mutex> guard(mutex);
  std::vector<std::string> names;
  for (const Ref& ref : refs) {
    if (ref.kind == kind && ref.alive) names.push_back(ref.target->name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Names every object with a live global reference, whatever its class.
std::vector<std::string> globallyReferencedHandlers() { return namesReferenced(RefKind::kGlobal); }

std::vector<std::string> weaklyReferencedObjects() { return namesReferenced(RefKind::kWeak); }

int refusedClassDefinitions() {
  std::lock_guard<std::mutex> guard(mutex);
  return refusedDefinitions;
}

namespace extension {

JNINativeInterface_& functions() {
  // Filling the table first means installTables cannot later overwrite an entry the caller
  // replaced.
  env();  // the table is filled in before anyone changes it
  return fake_java::functions;
}

// The same class object newComponent gives its components.
ObjectId componentClass() {
  std::lock_guard<std::mutex> guard(mutex);
  return classOfComponents();
}

ObjectId newClass(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex);
  return newClassObject(name);
}

// Makes no reference: an ObjectId is the object's own address, and reaches the library only
// through newLocalRef or argumentRef.
ObjectId newObject(const std::string& name, ObjectId objectClass, void* data) {
  std::lock_guard<std::mutex> guard(mutex);
  objects.push_back(
      Object{name, false, static_cast<const Object*>(objectClass), false, data, false});
  return &objects.back();
}

// These three read fields fixed when the object was made, without taking the mutex; each answers a
// null object with null or "null".
ObjectId classOf(ObjectId object) {
  return object != nullptr ? static_cast<const Object*>(object)->objectClass : nullptr;
}

std::string nameOf(ObjectId object) {
  return object != nullptr ? static_cast<const Object*>(object)->name : "null";
}

void* dataOf(ObjectId object) {
  return object != nullptr ? static_cast<const Object*>(object)->data : nullptr;
}

// A collected object reads as null; a deleted or foreign reference records a violation under the
// given function's name.
ObjectId objectOf(jobject reference, const char* function) {
  std::lock_guard<std::mutex> guard(mutex);
  return identityOf(reference, function);
}

// A counted local reference; unlike argumentRef, a null object is not turned into a null
// reference.
jobject newLocalRef(ObjectId object) {
  std::lock_guard<std::mutex> guard(mutex);
  return reinterpret_cast<jobject>(newRef(RefKind::kLocal, static_cast<const Object*>(object)));
}

jobject argumentRef(ObjectId object) {
  if (object == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(mutex);
  return reinterpret_cast<jobject>(newRef(RefKind::kArgument, static_cast<const Object*>(object)));
}

void violation(const std::string& what) {
  std::lock_guard<std::mutex> guard(mutex);
  fake_java::violation(what);
}

// Pending on the calling thread only, until that thread calls ExceptionClear.
void throwException() { exceptionPending = true; }

// Takes the mutex, which the inner check expects its caller to hold.
void checkNoPendingException(const char* function) {
  std::lock_guard<std::mutex> guard(mutex);
  fake_java::checkNoPendingException(function);
}

}  // namespace extension

}  // namespace fake_java
