#include "recording_java_vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jni_function_traps.h"

namespace recording_java {
namespace {

enum class Kind { kHandler, kClass, kComponent, kLocal, kGlobal, kWeak };

// What a jobject points to: a handler, a handler's class, a component, or a
// reference slot (local, global or weak) that points to one of those.
struct Object {
  Kind kind;
  int index;       // handler id, class id, component or slot number
  bool live;       // reference slots only
  Object* target;  // reference slots only
};

constexpr int kLocalSlots = 16;
// A registration holds a weak reference to its component and a global one
// to its handler; the Win32 stand-in a weak one to each component.
constexpr int kGlobalSlots = 2 * 128 + kComponentCount;
// Classes: with and without "notifyKeyPressed", and the throwing handler's.
enum ClassId { kFullClass, kReleaseOnlyClass, kThrowingClass, kClassCount };

Object handlers[kHandlerCount];
Object classes[kClassCount];
Object components[kComponentCount];
Object locals[kLocalSlots];
Object globals[kGlobalSlots];
int liveLocals;
int liveGlobals;

const char kPressedId = 0;
const char kReleasedId = 0;

Call calls[kMaxRecordedCalls];
int callTotal;
bool pending;

JNINativeInterface_ functions;
JNIEnv_ theEnv;
JNIInvokeInterface_ invokeFunctions;
JavaVM_ theVm;

[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "recording Java VM: %s\n", what);
  std::abort();
}

void checkNoPending(const char* function) {
  if (pending) {
    std::fprintf(stderr, "recording Java VM: %s called with an exception pending\n", function);
    std::abort();
  }
}

bool isReference(const Object* object) {
  return object->kind == Kind::kLocal || object->kind == Kind::kGlobal ||
         object->kind == Kind::kWeak;
}

// The handler, class or component a reference stands for.
Object* resolve(jobject reference, const char* function) {
  auto* object = reinterpret_cast<Object*>(reference);
  if (object == nullptr) return nullptr;
  const bool ours = (object >= handlers && object < handlers + kHandlerCount) ||
                    (object >= classes && object < classes + kClassCount) ||
                    (object >= components && object < components + kComponentCount) ||
                    (object >= locals && object < locals + kLocalSlots) ||
                    (object >= globals && object < globals + kGlobalSlots);
  if (!ours) misuse("a reference this VM never gave");
  if (!isReference(object)) return object;
  if (!object->live) {
    std::fprintf(stderr, "recording Java VM: %s on a deleted reference\n", function);
    std::abort();
  }
  return object->target;
}

jobject newGlobal(Object* target, Kind kind) {
  for (Object& slot : globals) {
    if (!slot.live) {
      slot = {kind, static_cast<int>(&slot - globals), true, target};
      ++liveGlobals;
      return reinterpret_cast<jobject>(&slot);
    }
  }
  misuse("global references never deleted: all slots in use");
}

void deleteGlobal(jobject reference, Kind kind, const char* function) {
  auto* slot = reinterpret_cast<Object*>(reference);
  if (slot == nullptr) return;
  if (slot < globals || slot >= globals + kGlobalSlots || slot->kind != kind) {
    std::fprintf(stderr, "recording Java VM: %s on a reference of another kind\n", function);
    std::abort();
  }
  if (!slot->live) misuse("a global reference deleted twice");
  slot->live = false;
  --liveGlobals;
}

jobject newLocal(Object* target) {
  for (Object& slot : locals) {
    if (!slot.live) {
      slot.live = true;
      slot.target = target;
      ++liveLocals;
      return reinterpret_cast<jobject>(&slot);
    }
  }
  misuse("local references never deleted: all slots in use");
}

ClassId classOf(int handler) {
  if (handler == kReleaseOnly) return kReleaseOnlyClass;
  if (handler == kThrowing) return kThrowingClass;
  return kFullClass;
}

jobject JNICALL newLocalRef(JNIEnv*, jobject reference) {
  checkNoPending("NewLocalRef");
  Object* target = resolve(reference, "NewLocalRef");
  return target != nullptr ? newLocal(target) : nullptr;
}

void JNICALL deleteLocalRef(JNIEnv*, jobject reference) {
  auto* slot = reinterpret_cast<Object*>(reference);
  if (slot == nullptr) return;
  if (slot < locals || slot >= locals + kLocalSlots) misuse("DeleteLocalRef on no local reference");
  if (!slot->live) misuse("DeleteLocalRef on a deleted local reference");
  slot->live = false;
  --liveLocals;
}

jobject JNICALL newGlobalRef(JNIEnv*, jobject reference) {
  checkNoPending("NewGlobalRef");
  Object* target = resolve(reference, "NewGlobalRef");
  return target != nullptr ? newGlobal(target, Kind::kGlobal) : nullptr;
}

void JNICALL deleteGlobalRef(JNIEnv*, jobject reference) {
  deleteGlobal(reference, Kind::kGlobal, "DeleteGlobalRef");
}

jweak JNICALL newWeakGlobalRef(JNIEnv*, jobject reference) {
  checkNoPending("NewWeakGlobalRef");
  Object* target = resolve(reference, "NewWeakGlobalRef");
  return target != nullptr ? newGlobal(target, Kind::kWeak) : nullptr;
}

void JNICALL deleteWeakGlobalRef(JNIEnv*, jweak reference) {
  deleteGlobal(reference, Kind::kWeak, "DeleteWeakGlobalRef");
}

jboolean JNICALL isSameObject(JNIEnv*, jobject a, jobject b) {
  checkNoPending("IsSameObject");
  return resolve(a, "IsSameObject") == resolve(b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL getJavaVM(JNIEnv*, JavaVM** result);

// No AWT: the hook's classes are not found.
jclass JNICALL findClass(JNIEnv*, const char*) {
  checkNoPending("FindClass");
  pending = true;  // NoClassDefFoundError
  return nullptr;
}

jclass JNICALL getObjectClass(JNIEnv*, jobject reference) {
  checkNoPending("GetObjectClass");
  Object* target = resolve(reference, "GetObjectClass");
  if (target == nullptr) misuse("GetObjectClass on null");
  if (target->kind != Kind::kHandler) misuse("GetObjectClass on a class");
  return static_cast<jclass>(newLocal(&classes[classOf(target->index)]));
}

jmethodID JNICALL getMethodID(JNIEnv*, jclass reference, const char* name, const char* signature) {
  checkNoPending("GetMethodID");
  Object* target = resolve(reference, "GetMethodID");
  if (target == nullptr || target->kind != Kind::kClass) misuse("GetMethodID on no class");
  if (std::strcmp(signature, "(S)V") == 0) {
    if (std::strcmp(name, "notifyKeyPressed") == 0 && target->index != kReleaseOnlyClass) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kPressedId));
    }
    if (std::strcmp(name, "notifyKeyReleased") == 0) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kReleasedId));
    }
  }
  pending = true;  // NoSuchMethodError
  return nullptr;
}

void record(jobject reference, jmethodID method, jint argument) {
  checkNoPending("CallVoidMethod");
  Object* target = resolve(reference, "CallVoidMethod");
  if (target == nullptr || target->kind != Kind::kHandler) misuse("CallVoidMethod on no handler");
  const auto* id = reinterpret_cast<const char*>(method);
  if (id != &kPressedId && id != &kReleasedId) misuse("CallVoidMethod with an unknown method ID");
  if (id == &kPressedId && target->index == kReleaseOnly) {
    misuse("CallVoidMethod with a method the handler's class lacks");
  }
  if (callTotal < kMaxRecordedCalls) {
    calls[callTotal] = {static_cast<HandlerId>(target->index), id == &kPressedId,
                        static_cast<jshort>(argument)};
  }
  ++callTotal;
  if (target->index == kThrowing) pending = true;
}

void JNICALL callVoidMethod(JNIEnv*, jobject reference, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jint argument = va_arg(args, jint);
  va_end(args);
  record(reference, method, argument);
}

void JNICALL callVoidMethodV(JNIEnv*, jobject reference, jmethodID method, va_list args) {
  record(reference, method, va_arg(args, jint));
}

void JNICALL callVoidMethodA(JNIEnv*, jobject reference, jmethodID method, const jvalue* args) {
  record(reference, method, args[0].s);
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return pending ? JNI_TRUE : JNI_FALSE; }
void JNICALL exceptionClear(JNIEnv*) { pending = false; }

jint JNICALL getJavaVM(JNIEnv*, JavaVM** result) {
  checkNoPending("GetJavaVM");
  *result = &theVm;
  return JNI_OK;
}

jint JNICALL attachCurrentThread(JavaVM*, void** result, void*) {
  *result = &theEnv;
  return JNI_OK;
}

jint JNICALL getEnv(JavaVM*, void** result, jint) {
  *result = &theEnv;
  return JNI_OK;
}

void JNICALL unexpectedFunction() { misuse("a JNI function delivery has no business calling"); }

bool install() {
  for (int i = 0; i < kHandlerCount; ++i) handlers[i] = {Kind::kHandler, i, false, nullptr};
  for (int i = 0; i < kClassCount; ++i) classes[i] = {Kind::kClass, i, false, nullptr};
  for (int i = 0; i < kComponentCount; ++i) components[i] = {Kind::kComponent, i, false, nullptr};
  for (int i = 0; i < kLocalSlots; ++i) locals[i] = {Kind::kLocal, i, false, nullptr};
  for (int i = 0; i < kGlobalSlots; ++i) globals[i] = {Kind::kGlobal, i, false, nullptr};
  fillWithTraps(functions, unexpectedFunction);
  functions.NewLocalRef = newLocalRef;
  functions.DeleteLocalRef = deleteLocalRef;
  functions.GetJavaVM = getJavaVM;
  functions.NewGlobalRef = newGlobalRef;
  functions.DeleteGlobalRef = deleteGlobalRef;
  functions.NewWeakGlobalRef = newWeakGlobalRef;
  functions.DeleteWeakGlobalRef = deleteWeakGlobalRef;
  functions.IsSameObject = isSameObject;
  functions.FindClass = findClass;
  functions.GetObjectClass = getObjectClass;
  functions.GetMethodID = getMethodID;
  functions.CallVoidMethod = callVoidMethod;
  functions.CallVoidMethodV = callVoidMethodV;
  functions.CallVoidMethodA = callVoidMethodA;
  functions.ExceptionCheck = exceptionCheck;
  functions.ExceptionClear = exceptionClear;
  theEnv.functions = &functions;
  fillWithTraps(invokeFunctions, unexpectedFunction);
  invokeFunctions.AttachCurrentThread = attachCurrentThread;
  invokeFunctions.GetEnv = getEnv;
  theVm.functions = &invokeFunctions;
  return true;
}

}  // namespace

JNIEnv* env() {
  static const bool installed = install();
  return installed ? &theEnv : nullptr;
}

JavaVM* vm() { return env() != nullptr ? &theVm : nullptr; }

jobject handler(HandlerId id) {
  env();
  return reinterpret_cast<jobject>(&handlers[id]);
}

int handlerIdOf(jobject reference) {
  Object* target = resolve(reference, "handlerIdOf");
  return target != nullptr && target->kind == Kind::kHandler ? target->index : -1;
}

jobject component(int index) {
  env();
  return reinterpret_cast<jobject>(&components[index]);
}

int liveGlobalReferences() { return liveGlobals; }

void clearCalls() { callTotal = 0; }
int callCount() { return callTotal; }
const Call& call(int index) { return calls[index]; }
bool exceptionPending() { return pending; }
int liveLocalReferences() { return liveLocals; }

}  // namespace recording_java
