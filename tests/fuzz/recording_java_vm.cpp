/*
 * Implements just enough of a JNI environment and Java VM for the library to run inside a fuzz
 * target. Every jobject is the address of an Object in one of the fixed arrays; reference slots
 * point to a target Object, and resolve maps any handle back to its target, aborting on handles
 * this VM never gave out or has deleted. install fills both function tables with traps and then
 * wires in the functions implemented here; env() runs install once. Handler notifications are
 * recorded into calls. With enableAwt, FindClass finds the AWT classes, DefineClass parses the
 * hook class file, RegisterNatives keeps its natives, and the hook's install and dispatchKeyEvent
 * call those natives back. A single pending flag models the thread's exception, and checkNoPending
 * aborts any call made while it is set.
 */
#include "recording_java_vm.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "class_file.h"
#include "jni_function_traps.h"

namespace recording_java {
namespace {

// The first kinds are the objects a handle can stand for. kLocal, kGlobal and kWeak mark reference
// slots, which resolve follows to their target.
enum class Kind {
  kHandler,
  kClass,
  kComponent,
  kLocal,
  kGlobal,
  kWeak,
  kAwtClass,
  kHook,
  kKeyEvent,
  kByteArray,
  kThrowable
};

// What a jobject points to: a handler, a handler's class, a component, one
// of the AWT's objects, or a reference slot (local, global or weak) that
// points to one of those.
struct Object {
  Kind kind;
  int index;       // handler id, class id, component or slot number
  bool live;       // reference slots only
  Object* target;  // reference slots only
};

// newLocal aborts once all 16 are live, so the library must delete its local references as it
// goes.
constexpr int kLocalSlots = 16;
constexpr int kMaxRegistrations = 128;
// A registration holds a weak reference to its component, and a global one
// to its handler or weak ones to its handler and its hook; the Win32
// stand-in a weak one to each component, the library one to its hook class.
constexpr int kGlobalSlots = 3 * kMaxRegistrations + kComponentCount + 1;
// Classes: with and without "notifyKeyPressed", and the throwing handler's.
enum ClassId { kFullClass, kReleaseOnlyClass, kThrowingClass, kClassCount };

// The AWT's classes the library looks up, and the hook class it defines.
enum AwtClassId { kComponentClass, kKeyEventClass, kAwtEventClass, kHookClass, kAwtClassCount };
// Indexed by AwtClassId. findClass compares against these names, and defineClass requires the
// parsed class to bear the hook class's name.
constexpr const char* kAwtClassNames[kAwtClassCount] = {
    "java/awt/Component", "java/awt/event/KeyEvent", "java/awt/AWTEvent",
    "wyvra/gui/tessel/keyboard/AwtKeyHook"};

// The addresses of these objects are the handles given to the library. install sets each object's
// kind and index.
Object handlers[kHandlerCount];
Object classes[kClassCount];
Object components[kComponentCount];
Object locals[kLocalSlots];
Object globals[kGlobalSlots];
Object awtClasses[kAwtClassCount];
Object hooks[kMaxRegistrations];
// The one key event under way and its native data: the AWT's event thread
// dispatches one at a time.
Object keyEvent;
Object byteArray;
// What the throwing handler throws.
Object thrown;
// Counts of live slots, read by the fuzz checks to detect references left behind.
int liveLocals;
int liveGlobals;

// Only the addresses of these constants matter. Each is a distinct object, so each yields a unique
// jmethodID or jfieldID that later calls compare against; their values are never read.
const char kPressedId = 0;
const char kReleasedId = 0;
// The AWT's members the library asks for.
const char kIsLightweightId = 0;
const char kInstallId = 0;
const char kRemoveId = 0;
const char kRawCodeId = 0;
const char kBdataId = 0;

using KeyEventNative = void(JNICALL*)(JNIEnv*, jclass, jint, jlong, jint, jobject);
using WindowChangedNative = void(JNICALL*)(JNIEnv*, jclass, jint, jlong, jobject, jboolean);

// The hook class's members as AwtKeyHook declares them.
constexpr char kInstallDescriptor[] =
    "(Ljava/awt/Component;Ljava/lang/Object;IJ)Lwyvra/gui/tessel/keyboard/AwtKeyHook;";
// registerNatives compares each native's descriptor with these two to decide which function
// pointer to keep.
constexpr char kKeyEventDescriptor[] = "(IJILjava/awt/AWTEvent;)V";
constexpr char kWindowChangedDescriptor[] = "(IJLjava/awt/Component;Z)V";

// Records which registration a hook attached to a component names. hooks[i] is the handle given
// out for hookStates[i], and remove clears attached so the entry can be reused.
struct Hook {
  int component;
  jint slot;
  jlong serial;
  bool attached;
};

// Set by enableAwt. findClass finds no class while it is false, and defineClass aborts.
bool awt;
// Filled by defineClass, then queried by hookMethod and registerNatives for the methods the class
// declares.
ClassFile hookClassFile;
bool hookClassDefined;
// Null until RegisterNatives binds them. install and dispatchKeyEvent abort rather than call a
// null pointer.
KeyEventNative keyEventNative;
WindowChangedNative windowChangedNative;
Hook hookStates[kMaxRegistrations];
// dispatchKeyEvent copies each event's bytes here, at most 64 of them. eventSize bounds
// getArrayLength and getByteArrayRegion.
std::uint8_t eventBytes[64];
int eventSize;

// Only the first kMaxRecordedCalls are stored, but callTotal keeps counting past that so callers
// can see that more calls were made.
Call calls[kMaxRecordedCalls];
int callTotal;
// The one exception state of the whole VM. It is set by failed lookups, bounds errors, the
// throwing handler and Throw, and cleared by ExceptionClear or ExceptionDescribe.
bool pending;

// theEnv and theVm point to these tables once install has filled them, and every thread receives
// the same env.
JNINativeInterface_ functions;
JNIEnv_ theEnv;
JNIInvokeInterface_ invokeFunctions;
JavaVM_ theVm;

[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "recording Java VM: %s\n", what);
  std::abort();
}

// Most JNI functions may not be called while an exception is pending; here such a call aborts with
// the function's name.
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
  // Null passes through as null. Any other pointer must lie inside one of this VM's arrays or
  // single objects. A plain object resolves to itself, and a live reference slot to its target.
  auto* object = reinterpret_cast<Object*>(reference);
  if (object == nullptr) return nullptr;
  const bool ours = (object >= handlers && object < handlers + kHandlerCount) ||
                    (object >= classes && object < classes + kClassCount) ||
                    (object >= components && object < components + kComponentCount) ||
                    (object >= locals && object < locals + kLocalSlots) ||
                    (object >= globals && object < globals + kGlobalSlots) ||
                    (object >= awtClasses && object < awtClasses + kAwtClassCount) ||
                    (object >= hooks && object < hooks + kMaxRegistrations) ||
                    object == &keyEvent || object == &byteArray || object == &thrown;
  if (!ours) misuse("a reference this VM never gave");
  if (!isReference(object)) return object;
  if (!object->live) {
    std::fprintf(stderr, "recording Java VM: %s on a deleted reference\n", function);
    std::abort();
  }
  return object->target;
}

// Takes the first free slot, keeping the slot's own index. The kind, global or weak, lets
// deleteGlobal require the matching delete function.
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

// A null handle is ignored. A handle outside the global slots, or of the other kind (for example
// DeleteGlobalRef on a weak reference), aborts, and so does a second delete.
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

// The slot keeps the kLocal kind that install gave it; only live and target change.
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

// Picks the class a handler's GetObjectClass returns: the release-only and throwing handlers have
// their own classes, and all other handlers share the full class.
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

// Accepts only live local slots and ignores null, so deleting a global handle through this
// function aborts.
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

// Compares resolved targets, so two references to the same object are equal, and null equals null.
jboolean JNICALL isSameObject(JNIEnv*, jobject a, jobject b) {
  checkNoPending("IsSameObject");
  return resolve(a, "IsSameObject") == resolve(b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL getJavaVM(JNIEnv*, JavaVM** result);

// Without the AWT nothing is found; with it, the AWT's classes (the hook
// class only once defined; NativeLibrary never: the library defines its
// class in the boot loader then).
jclass JNICALL findClass(JNIEnv*, const char* name) {
  checkNoPending("FindClass");
  // The awt test in the loop condition makes every lookup fail while the AWT is disabled.
  for (int i = 0; awt && i < kAwtClassCount; ++i) {
    if (std::strcmp(name, kAwtClassNames[i]) == 0 && (i != kHookClass || hookClassDefined)) {
      return static_cast<jclass>(newLocal(&awtClasses[i]));
    }
  }
  pending = true;  // NoClassDefFoundError
  return nullptr;
}

// --- the AWT ------------------------------------------------------------------

bool isAwtClass(const Object* object, AwtClassId id) { return object == &awtClasses[id]; }

// The hook class's method, static or not as asked; null when the class
// file declares none.
const ClassMethod* hookMethod(const char* name, const char* signature, bool isStatic) {
  const ClassMethod* method = hookClassFile.method(name, signature);
  return method != nullptr && method->isStatic() == isStatic ? method : nullptr;
}

// Only two instance methods exist: isLightweight on Component, and remove on the hook class, which
// the parsed class file must declare as non-static.
jmethodID awtMethodID(const Object* owner, const char* name, const char* signature) {
  if (isAwtClass(owner, kComponentClass) && std::strcmp(name, "isLightweight") == 0 &&
      std::strcmp(signature, "()Z") == 0) {
    return reinterpret_cast<jmethodID>(const_cast<char*>(&kIsLightweightId));
  }
  if (isAwtClass(owner, kHookClass) && std::strcmp(name, "remove") == 0 &&
      hookMethod(name, signature, false) != nullptr) {
    return reinterpret_cast<jmethodID>(const_cast<char*>(&kRemoveId));
  }
  pending = true;  // NoSuchMethodError
  return nullptr;
}

jclass JNICALL defineClass(JNIEnv*, const char* name, jobject loader, const jbyte* bytes,
                           jsize size) {
  checkNoPending("DefineClass");
  if (!awt) misuse("DefineClass without the AWT's classes found");
  if (hookClassDefined) misuse("DefineClass of the hook class a second time");
  if (loader != nullptr) misuse("DefineClass in a class loader this VM never gave");
  std::string error;
  if (!readClassFile(reinterpret_cast<const unsigned char*>(bytes),
                     size < 0 ? 0 : static_cast<std::size_t>(size), &hookClassFile, &error)) {
    std::fprintf(stderr, "recording Java VM: DefineClass given no class file: %s\n", error.c_str());
    std::abort();
  }
  if (name == nullptr || hookClassFile.name != name ||
      hookClassFile.name != kAwtClassNames[kHookClass]) {
    misuse("DefineClass of another class, or under another name");
  }
  hookClassDefined = true;
  return static_cast<jclass>(newLocal(&awtClasses[kHookClass]));
}

// As a VM binds: one by one, the first that the class does not declare
// native throws NoSuchMethodError.
jint JNICALL registerNatives(JNIEnv*, jclass reference, const JNINativeMethod* methods,
                             jint count) {
  checkNoPending("RegisterNatives");
  if (!isAwtClass(resolve(reference, "RegisterNatives"), kHookClass)) {
    misuse("RegisterNatives on a class other than the hook class");
  }
  // If binding stops at a method, the natives bound before it stay bound.
  for (jint i = 0; i < count; ++i) {
    const ClassMethod* method = hookClassFile.method(methods[i].name, methods[i].signature);
    if (method == nullptr || !method->isNative() || methods[i].fnPtr == nullptr) {
      pending = true;
      return JNI_ERR;
    }
    // Any other native the class declares is accepted but not kept.
    if (method->descriptor == kKeyEventDescriptor) {
      keyEventNative = reinterpret_cast<KeyEventNative>(methods[i].fnPtr);
    } else if (method->descriptor == kWindowChangedDescriptor) {
      windowChangedNative = reinterpret_cast<WindowChangedNative>(methods[i].fnPtr);
    }
  }
  return JNI_OK;
}

jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass reference, const char* name,
                                    const char* signature) {
  checkNoPending("GetStaticMethodID");
  // install must be declared static in the parsed class file with exactly kInstallDescriptor;
  // anything else raises NoSuchMethodError.
  if (isAwtClass(resolve(reference, "GetStaticMethodID"), kHookClass) &&
      std::strcmp(name, "install") == 0 && std::strcmp(signature, kInstallDescriptor) == 0 &&
      hookMethod(name, signature, true) != nullptr) {
    return reinterpret_cast<jmethodID>(const_cast<char*>(&kInstallId));
  }
  pending = true;  // NoSuchMethodError
  return nullptr;
}

jfieldID JNICALL getFieldID(JNIEnv*, jclass reference, const char* name, const char* signature) {
  checkNoPending("GetFieldID");
  const Object* owner = resolve(reference, "GetFieldID");
  const bool keyEventClass = isAwtClass(owner, kKeyEventClass);
  // bdata is found through KeyEvent or AWTEvent, while rawCode is found only on KeyEvent.
  if ((keyEventClass || isAwtClass(owner, kAwtEventClass)) && std::strcmp(name, "bdata") == 0 &&
      std::strcmp(signature, "[B") == 0) {
    return reinterpret_cast<jfieldID>(const_cast<char*>(&kBdataId));
  }
  if (keyEventClass && std::strcmp(name, "rawCode") == 0 && std::strcmp(signature, "J") == 0) {
    return reinterpret_cast<jfieldID>(const_cast<char*>(&kRawCodeId));
  }
  pending = true;  // NoSuchFieldError
  return nullptr;
}

jboolean JNICALL isInstanceOf(JNIEnv*, jobject reference, jclass target) {
  checkNoPending("IsInstanceOf");
  const Object* object = resolve(reference, "IsInstanceOf");
  const Object* wanted = resolve(target, "IsInstanceOf");
  // A null object counts as an instance of any class. Otherwise only components are Component
  // instances.
  if (object == nullptr) return JNI_TRUE;
  return object->kind == Kind::kComponent && isAwtClass(wanted, kComponentClass) ? JNI_TRUE
                                                                                 : JNI_FALSE;
}

// Runs only isLightweight on a component, and any other call aborts.
jboolean JNICALL callBooleanMethodV(JNIEnv*, jobject reference, jmethodID method, va_list) {
  checkNoPending("CallBooleanMethod");
  const Object* target = resolve(reference, "CallBooleanMethod");
  if (method != reinterpret_cast<jmethodID>(const_cast<char*>(&kIsLightweightId)) ||
      target == nullptr || target->kind != Kind::kComponent) {
    misuse("CallBooleanMethod of a method this VM does not run");
  }
  return JNI_FALSE;  // every component is heavyweight: each has its window
}

jboolean JNICALL callBooleanMethod(JNIEnv* env, jobject reference, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jboolean result = callBooleanMethodV(env, reference, method, args);
  va_end(args);
  return result;
}

// AwtKeyHook.install: a hook attached to the component, which tells the
// library the component's window.
jobject JNICALL callStaticObjectMethodV(JNIEnv* env, jclass reference, jmethodID method,
                                        va_list args) {
  checkNoPending("CallStaticObjectMethod");
  if (!isAwtClass(resolve(reference, "CallStaticObjectMethod"), kHookClass) ||
      method != reinterpret_cast<jmethodID>(const_cast<char*>(&kInstallId))) {
    misuse("CallStaticObjectMethod of a method this VM does not run");
  }
  // Arguments are read in kInstallDescriptor's order: the component, the handler, the int slot and
  // the long serial.
  Object* component = resolve(va_arg(args, jobject), "install");
  resolve(va_arg(args, jobject), "install");  // the handler, which the hook keeps
  const jint slot = va_arg(args, jint);
  const jlong serial = va_arg(args, jlong);
  if (component == nullptr || component->kind != Kind::kComponent) {
    misuse("install of something that is no component");
  }
  if (windowChangedNative == nullptr) misuse("install with windowChanged not bound");
  // Takes the first detached entry. windowChanged is called with JNI_TRUE before install returns,
  // and it must leave nothing pending.
  int free = 0;
  while (free < kMaxRegistrations && hookStates[free].attached) ++free;
  if (free == kMaxRegistrations) misuse("hooks never removed: all in use");
  hookStates[free] = {component->index, slot, serial, true};
  windowChangedNative(env, reinterpret_cast<jclass>(&awtClasses[kHookClass]), slot, serial,
                      reinterpret_cast<jobject>(component), JNI_TRUE);
  checkNoPending("windowChanged's return to install");
  return newLocal(&hooks[free]);
}

jobject JNICALL callStaticObjectMethod(JNIEnv* env, jclass reference, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  jobject result = callStaticObjectMethodV(env, reference, method, args);
  va_end(args);
  return result;
}

// AwtKeyHook.remove.
void removeHook(jobject reference) {
  checkNoPending("CallVoidMethod");
  Object* hook = resolve(reference, "remove");
  if (hook == nullptr || hook->kind != Kind::kHook) misuse("remove of something that is no hook");
  if (!hookStates[hook->index].attached) misuse("remove of a hook already removed");
  hookStates[hook->index].attached = false;
}

bool isRemove(jmethodID method) {
  return method == reinterpret_cast<jmethodID>(const_cast<char*>(&kRemoveId));
}

// Only the key event's bdata exists, returned as a fresh local reference to byteArray.
jobject JNICALL getObjectField(JNIEnv*, jobject reference, jfieldID field) {
  checkNoPending("GetObjectField");
  const Object* event = resolve(reference, "GetObjectField");
  if (field != reinterpret_cast<jfieldID>(const_cast<char*>(&kBdataId)) || event != &keyEvent) {
    misuse("GetObjectField of a field this VM does not have");
  }
  return newLocal(&byteArray);
}

jsize JNICALL getArrayLength(JNIEnv*, jarray array) {
  checkNoPending("GetArrayLength");
  if (resolve(array, "GetArrayLength") != &byteArray) misuse("GetArrayLength of no array");
  return eventSize;
}

void JNICALL getByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length,
                                jbyte* buffer) {
  checkNoPending("GetByteArrayRegion");
  if (resolve(array, "GetByteArrayRegion") != &byteArray) misuse("GetByteArrayRegion of no array");
  // Written so that nothing can overflow. Example: with eventSize 48, start 40 and length 16, the
  // test 16 > 48 - 40 raises the exception and copies nothing.
  if (start < 0 || length < 0 || start > eventSize || length > eventSize - start) {
    pending = true;  // ArrayIndexOutOfBoundsException
    return;
  }
  std::memcpy(buffer, eventBytes + start, static_cast<std::size_t>(length));
}

// Only handlers have a class here; a class or component handle aborts.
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
  if (target != nullptr && target->kind == Kind::kAwtClass)
    return awtMethodID(target, name, signature);
  if (target == nullptr || target->kind != Kind::kClass) misuse("GetMethodID on no class");
  // Both notifications take a short. The release-only class lacks notifyKeyPressed, so asking for
  // it there raises NoSuchMethodError.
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

// Records the call before a throwing handler sets pending, so its notification is still counted.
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

void JNICALL callVoidMethodV(JNIEnv*, jobject reference, jmethodID method, va_list args) {
  // remove takes no argument, so it is recognized before any argument is read. A short argument
  // passed through varargs arrives promoted to int.
  if (isRemove(method)) {
    removeHook(reference);
    return;
  }
  record(reference, method, va_arg(args, jint));
}

void JNICALL callVoidMethod(JNIEnv* env, jobject reference, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  callVoidMethodV(env, reference, method, args);
  va_end(args);
}

void JNICALL callVoidMethodA(JNIEnv*, jobject reference, jmethodID method, const jvalue* args) {
  if (isRemove(method)) {
    removeHook(reference);
    return;
  }
  // The array form carries the short directly in args[0].s.
  record(reference, method, args[0].s);
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return pending ? JNI_TRUE : JNI_FALSE; }
void JNICALL exceptionClear(JNIEnv*) { pending = false; }

// The library reports a handler's exception as the VM reports an uncaught
// one: taken, cleared, thrown again and described.
jthrowable JNICALL exceptionOccurred(JNIEnv*) {
  // Each call makes a new local reference, which the library must delete.
  return pending ? static_cast<jthrowable>(newLocal(&thrown)) : nullptr;
}

// Only the VM's one throwable can be thrown again; doing so sets pending once more.
jint JNICALL throwException(JNIEnv*, jthrowable reference) {
  checkNoPending("Throw");
  if (resolve(reference, "Throw") != &thrown) misuse("Throw of something that is no throwable");
  pending = true;
  return JNI_OK;
}

// Describing an exception also clears it, as ExceptionDescribe does in a real VM.
void JNICALL exceptionDescribe(JNIEnv*) { pending = false; }

jint JNICALL getJavaVM(JNIEnv*, JavaVM** result) {
  checkNoPending("GetJavaVM");
  *result = &theVm;
  return JNI_OK;
}

// Every thread is given the same env.
jint JNICALL attachCurrentThread(JavaVM*, void** result, void*) {
  *result = &theEnv;
  return JNI_OK;
}

jint JNICALL getEnv(JavaVM*, void** result, jint) {
  *result = &theEnv;
  return JNI_OK;
}

// Every JNI function that is not wired in below ends here and aborts.
void JNICALL unexpectedFunction() { misuse("a JNI function delivery has no business calling"); }

bool install() {
  // Non-reference objects keep live false and a null target; only reference slots ever use those
  // fields.
  for (int i = 0; i < kHandlerCount; ++i) handlers[i] = {Kind::kHandler, i, false, nullptr};
  for (int i = 0; i < kClassCount; ++i) classes[i] = {Kind::kClass, i, false, nullptr};
  for (int i = 0; i < kComponentCount; ++i) components[i] = {Kind::kComponent, i, false, nullptr};
  for (int i = 0; i < kLocalSlots; ++i) locals[i] = {Kind::kLocal, i, false, nullptr};
  for (int i = 0; i < kGlobalSlots; ++i) globals[i] = {Kind::kGlobal, i, false, nullptr};
  for (int i = 0; i < kAwtClassCount; ++i) awtClasses[i] = {Kind::kAwtClass, i, false, nullptr};
  for (int i = 0; i < kMaxRegistrations; ++i) hooks[i] = {Kind::kHook, i, false, nullptr};
  keyEvent = {Kind::kKeyEvent, 0, false, nullptr};
  byteArray = {Kind::kByteArray, 0, false, nullptr};
  thrown = {Kind::kThrowable, 0, false, nullptr};
  // The traps are filled first, so every function not assigned afterwards aborts when called.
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
  functions.ExceptionOccurred = exceptionOccurred;
  functions.Throw = throwException;
  functions.ExceptionDescribe = exceptionDescribe;
  functions.DefineClass = defineClass;
  functions.RegisterNatives = registerNatives;
  functions.GetStaticMethodID = getStaticMethodID;
  functions.GetFieldID = getFieldID;
  functions.IsInstanceOf = isInstanceOf;
  functions.CallBooleanMethod = callBooleanMethod;
  functions.CallBooleanMethodV = callBooleanMethodV;
  functions.CallStaticObjectMethod = callStaticObjectMethod;
  functions.CallStaticObjectMethodV = callStaticObjectMethodV;
  functions.GetObjectField = getObjectField;
  functions.GetArrayLength = getArrayLength;
  functions.GetByteArrayRegion = getByteArrayRegion;
  theEnv.functions = &functions;
  fillWithTraps(invokeFunctions, unexpectedFunction);
  invokeFunctions.AttachCurrentThread = attachCurrentThread;
  invokeFunctions.GetEnv = getEnv;
  theVm.functions = &invokeFunctions;
  // Always true; the value only serves as env()'s one-time initializer.
  return true;
}

}  // namespace

JNIEnv* env() {
  // Runs install on the first call. Every public entry point calls env() before touching the
  // arrays.
  static const bool installed = install();
  return installed ? &theEnv : nullptr;
}

JavaVM* vm() { return env() != nullptr ? &theVm : nullptr; }

jobject handler(HandlerId id) {
  env();
  return reinterpret_cast<jobject>(&handlers[id]);
}

// Returns -1 for null or for a handle that does not stand for a handler.
int handlerIdOf(jobject reference) {
  Object* target = resolve(reference, "handlerIdOf");
  return target != nullptr && target->kind == Kind::kHandler ? target->index : -1;
}

jobject component(int index) {
  env();
  return reinterpret_cast<jobject>(&components[index]);
}

int liveGlobalReferences() { return liveGlobals; }

// findClass only finds the AWT classes, and defineClass only accepts the hook class, while this
// flag is set.
void enableAwt() {
  env();
  awt = true;
}

bool awtEnabled() { return awt; }

// True once DefineClass has run; fuzz_windows counts it as one more expected global reference.
bool hookClassHeld() { return hookClassDefined; }

// Picks the attached hook with the lowest slot. slot and serial are left untouched when no hook is
// found.
bool firstHookOf(int component, jint* slot, jlong* serial) {
  const Hook* first = nullptr;
  for (const Hook& hook : hookStates) {
    if (hook.attached && hook.component == component &&
        (first == nullptr || hook.slot < first->slot)) {
      first = &hook;
    }
  }
  if (first == nullptr) return false;
  *slot = first->slot;
  *serial = first->serial;
  return true;
}

// Returns false without delivering when the component has no attached hook. Otherwise it copies
// the bytes so that bdata reads serve them, then runs the bound keyEvent native with the hook's
// slot and serial.
bool dispatchKeyEvent(int component, jint id, const void* bytes, int size) {
  jint slot;
  jlong serial;
  if (!firstHookOf(component, &slot, &serial)) return false;
  if (keyEventNative == nullptr) misuse("a key event for a hook whose keyEvent is not bound");
  if (size < 0 || size > static_cast<int>(sizeof eventBytes)) misuse("a key event's data too long");
  std::memcpy(eventBytes, bytes, static_cast<std::size_t>(size));
  eventSize = size;
  keyEventNative(&theEnv, reinterpret_cast<jclass>(&awtClasses[kHookClass]), slot, serial, id,
                 reinterpret_cast<jobject>(&keyEvent));
  // The event thread goes on dispatching: nothing may be left pending.
  checkNoPending("keyEvent's return to the toolkit listener");
  return true;
}

// Resets only the count; pending and the reference counts are left as they are.
void clearCalls() { callTotal = 0; }
int callCount() { return callTotal; }
// index must be below kMaxRecordedCalls, since no entries beyond that are stored.
const Call& call(int index) { return calls[index]; }
bool exceptionPending() { return pending; }
int liveLocalReferences() { return liveLocals; }

}  // namespace recording_java
