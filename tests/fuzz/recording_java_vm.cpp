#include "recording_java_vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jni_function_traps.h"

namespace recording_java {
namespace {

enum class Kind { kHandler, kClass, kLocal };

// What a jobject points to: a handler, a handler's class, or a local
// reference slot that points to one of those.
struct Object {
  Kind kind;
  int index;       // handler id, class id, or slot number
  bool live;       // local slots only
  Object* target;  // local slots only
};

constexpr int kLocalSlots = 16;
// Classes: with and without "notifyKeyPressed", and the throwing handler's.
enum ClassId { kFullClass, kReleaseOnlyClass, kThrowingClass, kClassCount };

Object handlers[kHandlerCount];
Object classes[kClassCount];
Object locals[kLocalSlots];
int liveLocals;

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

// The handler or class a reference stands for.
Object* resolve(jobject reference, const char* function) {
  auto* object = reinterpret_cast<Object*>(reference);
  if (object == nullptr) return nullptr;
  const bool ours = (object >= handlers && object < handlers + kHandlerCount) ||
                    (object >= classes && object < classes + kClassCount) ||
                    (object >= locals && object < locals + kLocalSlots);
  if (!ours) misuse("a reference this VM never gave");
  if (object->kind != Kind::kLocal) return object;
  if (!object->live) {
    std::fprintf(stderr, "recording Java VM: %s on a deleted local reference\n", function);
    std::abort();
  }
  return object->target;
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
  for (int i = 0; i < kLocalSlots; ++i) locals[i] = {Kind::kLocal, i, false, nullptr};
  fillWithTraps(functions, unexpectedFunction);
  functions.NewLocalRef = newLocalRef;
  functions.DeleteLocalRef = deleteLocalRef;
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

void clearCalls() { callTotal = 0; }
int callCount() { return callTotal; }
const Call& call(int index) { return calls[index]; }
bool exceptionPending() { return pending; }
int liveLocalReferences() { return liveLocals; }

}  // namespace recording_java
