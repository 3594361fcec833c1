/*
 * Gives the fake Java VM an AWT by replacing entries of its JNI function table: the AWT's classes,
 * the hook class the library defines from its own bytes, and the calls the library makes to
 * install and remove hooks and to read key events. DefineClass parses the hook class once;
 * RegisterNatives binds the library's functions to that class's native methods; a static call of
 * install records a Hook and reports the component's window through the bound windowChanged; a
 * call of remove detaches it. dispatchKeyEvent and dispatchFocusLost then reach the component's
 * first hook by slot through the bound natives. One mutex guards the shared state and is released
 * before each call into a bound native, since those natives may call back into these functions,
 * which take it too.
 */
#include "fake_awt.h"

#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "class_file.h"
#include "fake_java_vm.h"

namespace fake_awt {
namespace {

namespace vm = fake_java::extension;
using vm::ObjectId;

// Besides the AWT's classes, the one class FindClass finds; its Class object is the only one whose
// getClassLoader this VM answers.
constexpr char kNativeLibraryClass[] = "wyvra/gui/tessel/keyboard/NativeLibrary";
// The hook class's members as AwtKeyHook declares them: the calls this
// stand-in makes and runs are these.
constexpr char kInstallDescriptor[] =
    "(Ljava/awt/Component;Ljava/lang/Object;IJ)Lwyvra/gui/tessel/keyboard/AwtKeyHook;";
// The keyEvent, windowChanged and focusLost natives are static, and each takes the hook's slot and
// serial first.
constexpr char kKeyEventDescriptor[] = "(IJILjava/awt/AWTEvent;)V";
constexpr char kWindowChangedDescriptor[] = "(IJLjava/awt/Component;Z)V";
constexpr char kFocusLostDescriptor[] = "(IJ)V";

using KeyEventNative = void(JNICALL*)(JNIEnv*, jclass, jint, jlong, jint, jobject);
using FocusLostNative = void(JNICALL*)(JNIEnv*, jclass, jint, jlong);
using WindowChangedNative = void(JNICALL*)(JNIEnv*, jclass, jint, jlong, jobject, jboolean);

// Method and field IDs of the AWT's own classes; the hook class's method
// IDs point to its parsed methods.
const char kIsLightweight = 0;
// As with kIsLightweight and the two fields below, only this object's address is used: a distinct
// ID that the matching Call or Get function compares against and never reads.
const char kGetClassLoader = 0;
const char kBdataField = 0;
const char kRawCodeField = 0;

// One per successful install. Hooks are never erased, so attached tells whether remove has run,
// and pointers into the deque stay valid after the mutex is released.
struct Hook {
  ObjectId self;
  ObjectId component;
  ObjectId handler;  // held as long as the hook: the component keeps both
  // slot and serial are install's arguments, passed back unchanged on every native call made for
  // this hook.
  jint slot;
  jlong serial;
  bool attached;
  bool displayable;
};

// method points into hookClassFile.methods, which is written only once, so it stays valid.
struct BoundNative {
  const ClassMethod* method;
  void* function;
};

// hookClass stays null until DefineClass succeeds, and once set it makes every later definition
// fail; arrays owns the bytes behind each key event's bdata object.
struct State {
  bool enabled;
  ObjectId nativeLibraryClass;
  ObjectId classLoader;
  ObjectId keyEventClass;
  ObjectId awtEventClass;
  ObjectId byteArrayClass;
  ObjectId hookClass;  // once defined
  ClassFile hookClassFile;
  std::vector<BoundNative> natives;
  // Set by refuseNativeBinding; from then on every RegisterNatives call fails at its first method.
  bool bindingRefused;
  bool bound;  // every RegisterNatives call so far succeeded
  std::deque<Hook> hooks;
  std::deque<std::vector<jbyte>> arrays;
  std::set<ObjectId> refused;
  // Attached hooks whose component had a window at install; above zero it stands for the installed
  // toolkit listener.
  int displayableHooks;
  // Given to enable; asked with a component's own data whether it has a window.
  DisplayableQuery isDisplayable;
  // The VM's own functions, passed on to for everything not the AWT's.
  decltype(JNINativeInterface_::GetMethodID) getMethodID;
  decltype(JNINativeInterface_::CallVoidMethodV) callVoidMethodV;
};

std::mutex mutex;
// Static storage: until enable runs, its flags, counts and IDs are false, zero and null.
State state;

// The first bound function whose method has this name and descriptor, so a method bound twice
// keeps its first function; null when none is bound.
void* boundNative(const char* name, const char* descriptor) {
  std::lock_guard<std::mutex> guard(mutex);
  for (const BoundNative& bound : state.natives) {
    if (bound.method->name == name && bound.method->descriptor == descriptor) {
      return bound.function;
    }
  }
  return nullptr;
}

// The class's method of that name and descriptor, static or not as asked;
// null (and NoSuchMethodError) when the class file declares none.
const ClassMethod* hookMethod(const char* name, const char* descriptor, bool isStatic) {
  // Called with the mutex held; the returned pointer itself is the method ID handed to the
  // library.
  const ClassMethod* method = state.hookClassFile.method(name, descriptor);
  if (method == nullptr || method->isStatic() != isStatic) {
    vm::throwException();
    return nullptr;
  }
  return method;
}

// Hook-class method IDs are addresses of parsed methods, so only an address found in
// hookClassFile.methods counts; the base VM's IDs and the AWT's char objects never match. With the
// mutex held.
bool isHookMethod(jmethodID id, const char* name) {
  const auto* method = reinterpret_cast<const ClassMethod*>(id);
  for (const ClassMethod& m : state.hookClassFile.methods) {
    if (&m == method) return m.name == name;
  }
  return false;
}

ObjectId superOf(ObjectId objectClass) {
  // Only KeyEvent has a known super class, AWTEvent; every other class chain ends at once.
  return objectClass == state.keyEventClass ? state.awtEventClass : nullptr;
}

// --- the AwtKeyHook methods this VM runs ------------------------------------

bool hasWindow(ObjectId component) { return state.isDisplayable(vm::dataOf(component)); }

// AwtKeyHook.install: attaches a hook holding the handler to the component
// and tells the library the component's window (null: none). Throws for a
// refused component, and when windowChanged is not bound.
jobject install(JNIEnv* env, jobject componentRef, jobject handlerRef, jint slot, jlong serial) {
  const ObjectId component = vm::objectOf(componentRef, "install");
  const ObjectId handler = vm::objectOf(handlerRef, "install");
  // boundNative takes the mutex itself, so windowChanged is looked up before the lock below.
  auto windowChanged =
      reinterpret_cast<WindowChangedNative>(boundNative("windowChanged", kWindowChangedDescriptor));
  Hook* hook;
  ObjectId hookClass;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Nothing is attached on failure: a null or refused component, or an unbound windowChanged,
    // throws and returns null.
    if (component == nullptr || state.refused.count(component) != 0 || windowChanged == nullptr) {
      vm::throwException();
      return nullptr;
    }
    hookClass = state.hookClass;
    // The hook starts attached but not displayable; displayable is set only after windowChanged
    // returns, from the same window query.
    state.hooks.push_back(Hook{nullptr, component, handler, slot, serial, true, false});
    // A deque keeps this element in place on later push_backs, so hook stays usable once the lock
    // is released.
    hook = &state.hooks.back();
    hook->self = vm::newObject("AwtKeyHook of " + vm::nameOf(component), hookClass, hook);
  }
  // Asked outside the lock; with a window the native gets the component and true, without one null
  // and false.
  const bool displayable = hasWindow(component);
  windowChanged(env, static_cast<jclass>(vm::argumentRef(hookClass)), slot, serial,
                displayable ? vm::argumentRef(component) : nullptr,
                displayable ? JNI_TRUE : JNI_FALSE);
  // The library must not leave an exception pending when windowChanged returns into install.
  vm::checkNoPendingException("windowChanged's return to install");
  {
    std::lock_guard<std::mutex> guard(mutex);
    hook->displayable = displayable;
    if (displayable) ++state.displayableHooks;
  }
  // The caller gets a new local reference to the hook object, not the Hook's own ID.
  return vm::newLocalRef(hook->self);
}

// AwtKeyHook.remove: detaches the hook; the library has already let its
// registration go.
void remove(jobject hookRef) {
  const ObjectId self = vm::objectOf(hookRef, "remove");
  std::lock_guard<std::mutex> guard(mutex);
  for (Hook& hook : state.hooks) {
    if (hook.self != self) continue;
    // Because hooks stay in the deque, a second remove of the same hook is found here and
    // reported.
    if (!hook.attached) vm::violation("remove of a hook already removed");
    hook.attached = false;
    if (hook.displayable) --state.displayableHooks;
    hook.displayable = false;
    return;
  }
  // Reached only when no hook's object matches the reference.
  vm::violation("remove called on something that is no hook");
}

// The component's first hook by slot, as AwtKeyHook.firstHookOf finds it;
// null for none. With the mutex held.
const Hook* firstHookOf(ObjectId component) {
  const Hook* first = nullptr;
  // Lowest slot among the component's attached hooks; the strict comparison keeps the earliest of
  // equal slots, so slots 3, 1 and 1 in that order give the second hook.
  for (const Hook& hook : state.hooks) {
    if (hook.attached && hook.component == component &&
        (first == nullptr || hook.slot < first->slot)) {
      first = &hook;
    }
  }
  return first;
}

// --- JNI functions -------------------------------------------------------------

jclass JNICALL findClass(JNIEnv* /*env*/, const char* name) {
  // Only four names are found; the hook class itself is not, so the library can get it only
  // through DefineClass.
  vm::checkNoPendingException("FindClass");
  ObjectId found = nullptr;
  if (std::strcmp(name, "java/awt/Component") == 0) found = vm::componentClass();
  if (std::strcmp(name, kNativeLibraryClass) == 0) found = state.nativeLibraryClass;
  if (std::strcmp(name, "java/awt/event/KeyEvent") == 0) found = state.keyEventClass;
  if (std::strcmp(name, "java/awt/AWTEvent") == 0) found = state.awtEventClass;
  if (found == nullptr) {
    vm::throwException();  // NoClassDefFoundError
    return nullptr;
  }
  return static_cast<jclass>(vm::newLocalRef(found));
}

jclass JNICALL defineClass(JNIEnv* /*env*/, const char* name, jobject loader, const jbyte* bytes,
                           jsize size) {
  vm::checkNoPendingException("DefineClass");
  ClassFile file;
  std::string error;
  if (!readClassFile(reinterpret_cast<const unsigned char*>(bytes),
                     size < 0 ? 0 : static_cast<std::size_t>(size), &file, &error)) {
    vm::violation("DefineClass given no class file: " + error);
    vm::throwException();  // ClassFormatError
    return nullptr;
  }
  // The name passed must equal the class file's own name, both in internal form.
  if (name == nullptr || file.name != name) {
    vm::violation("DefineClass of " + file.name + " under the name " + (name ? name : "null"));
    vm::throwException();  // NoClassDefFoundError (wrong name)
    return nullptr;
  }
  // A wrong loader is reported, but the definition goes on.
  if (vm::objectOf(loader, "DefineClass") != state.classLoader) {
    vm::violation("DefineClass in a loader other than that of NativeLibrary");
  }
  std::lock_guard<std::mutex> guard(mutex);
  // Checked under the lock, so only one definition ever succeeds and hookClassFile, which every
  // hook method ID points into, is written once.
  if (state.hookClass != nullptr) {
    vm::violation("DefineClass of " + file.name + " a second time");
    vm::throwException();  // LinkageError: duplicate class definition
    return nullptr;
  }
  state.hookClassFile = file;
  state.hookClass = vm::newClass(file.name);
  return static_cast<jclass>(vm::newLocalRef(state.hookClass));
}

jint JNICALL registerNatives(JNIEnv* /*env*/, jclass target, const JNINativeMethod* methods,
                             jint count) {
  vm::checkNoPendingException("RegisterNatives");
  const ObjectId defined = vm::objectOf(target, "RegisterNatives");
  std::lock_guard<std::mutex> guard(mutex);
  // Only the defined hook class takes natives; before DefineClass hookClass is null and every call
  // fails.
  if (defined == nullptr || defined != state.hookClass) {
    vm::violation("RegisterNatives on a class other than the hook class");
    vm::throwException();
    return JNI_ERR;
  }
  // As a VM does: bound one by one, the first mismatch throws
  // NoSuchMethodError and ends the call.
  for (jint i = 0; i < count; ++i) {
    const ClassMethod* method = state.hookClassFile.method(methods[i].name, methods[i].signature);
    if (state.bindingRefused || method == nullptr || !method->isNative() ||
        methods[i].fnPtr == nullptr) {
      // Methods bound earlier in this same call stay in natives and are still found by later
      // lookups.
      state.bound = false;
      vm::throwException();
      return JNI_ERR;
    }
    state.natives.push_back(BoundNative{method, methods[i].fnPtr});
  }
  state.bound = true;
  return JNI_OK;
}

jmethodID JNICALL getMethodID(JNIEnv* env, jclass target, const char* name, const char* signature) {
  const ObjectId owner = vm::objectOf(target, "GetMethodID");
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Hook-class lookups are answered under the lock; a missing or static method gives null with
    // an exception pending.
    if (owner != nullptr && owner == state.hookClass) {
      vm::checkNoPendingException("GetMethodID");
      return reinterpret_cast<jmethodID>(
          const_cast<ClassMethod*>(hookMethod(name, signature, false)));
    }
  }
  // The owner here is the Class object of NativeLibrary, on which the library asks for
  // getClassLoader.
  const bool classClass = owner != nullptr && owner == vm::classOf(state.nativeLibraryClass);
  if (owner == vm::componentClass() || classClass) {
    vm::checkNoPendingException("GetMethodID");
    if (!classClass && std::strcmp(name, "isLightweight") == 0 &&
        std::strcmp(signature, "()Z") == 0) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kIsLightweight));
    }
    if (classClass && std::strcmp(name, "getClassLoader") == 0 &&
        std::strcmp(signature, "()Ljava/lang/ClassLoader;") == 0) {
      return reinterpret_cast<jmethodID>(const_cast<char*>(&kGetClassLoader));
    }
    vm::throwException();  // NoSuchMethodError
    return nullptr;
  }
  // Every other class goes to the base VM's own GetMethodID, saved by installFunctions.
  return state.getMethodID(env, target, name, signature);
}

jmethodID JNICALL getStaticMethodID(JNIEnv* /*env*/, jclass target, const char* name,
                                    const char* signature) {
  vm::checkNoPendingException("GetStaticMethodID");
  const ObjectId owner = vm::objectOf(target, "GetStaticMethodID");
  std::lock_guard<std::mutex> guard(mutex);
  // Static method IDs exist only for the hook class, and only for its static methods.
  if (owner == nullptr || owner != state.hookClass) {
    vm::throwException();
    return nullptr;
  }
  return reinterpret_cast<jmethodID>(const_cast<ClassMethod*>(hookMethod(name, signature, true)));
}

jfieldID JNICALL getFieldID(JNIEnv* /*env*/, jclass target, const char* name,
                            const char* signature) {
  vm::checkNoPendingException("GetFieldID");
  const ObjectId owner = vm::objectOf(target, "GetFieldID");
  // bdata is found from KeyEvent and from its super class AWTEvent; rawCode only from KeyEvent.
  const bool event =
      owner != nullptr && (owner == state.keyEventClass || owner == state.awtEventClass);
  if (event && std::strcmp(name, "bdata") == 0 && std::strcmp(signature, "[B") == 0) {
    return reinterpret_cast<jfieldID>(const_cast<char*>(&kBdataField));
  }
  if (owner != nullptr && owner == state.keyEventClass && std::strcmp(name, "rawCode") == 0 &&
      std::strcmp(signature, "J") == 0) {
    return reinterpret_cast<jfieldID>(const_cast<char*>(&kRawCodeField));
  }
  vm::throwException();  // NoSuchFieldError
  return nullptr;
}

jboolean JNICALL isInstanceOf(JNIEnv* /*env*/, jobject object, jclass target) {
  vm::checkNoPendingException("IsInstanceOf");
  const ObjectId instance = vm::objectOf(object, "IsInstanceOf");
  const ObjectId wanted = vm::objectOf(target, "IsInstanceOf");
  // As JNI defines it, a null object is an instance of every class.
  if (instance == nullptr) return JNI_TRUE;
  // Walks from the object's class up through superOf, so a KeyEvent is also an AWTEvent.
  for (ObjectId c = vm::classOf(instance); c != nullptr; c = superOf(c)) {
    if (c == wanted) return JNI_TRUE;
  }
  return JNI_FALSE;
}

jboolean JNICALL callBooleanMethodV(JNIEnv* /*env*/, jobject object, jmethodID method,
                                    va_list /*args*/) {
  vm::checkNoPendingException("CallBooleanMethod");
  const ObjectId target = vm::objectOf(object, "CallBooleanMethod");
  if (method == reinterpret_cast<jmethodID>(const_cast<char*>(&kIsLightweight)) &&
      target != nullptr && vm::classOf(target) == vm::componentClass()) {
    return JNI_FALSE;  // the tests' components are heavyweight: each has its window
  }
  vm::violation("CallBooleanMethod of a method this VM does not run");
  return JNI_FALSE;
}

jboolean JNICALL callBooleanMethod(JNIEnv* env, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jboolean result = callBooleanMethodV(env, object, method, args);
  va_end(args);
  return result;
}

jobject JNICALL callObjectMethodV(JNIEnv* /*env*/, jobject object, jmethodID method,
                                  va_list /*args*/) {
  vm::checkNoPendingException("CallObjectMethod");
  const ObjectId target = vm::objectOf(object, "CallObjectMethod");
  // Only getClassLoader on NativeLibrary's class object is answered, with a new local reference to
  // the loader made in enable.
  if (method == reinterpret_cast<jmethodID>(const_cast<char*>(&kGetClassLoader)) &&
      target != nullptr && target == state.nativeLibraryClass) {
    return vm::newLocalRef(state.classLoader);
  }
  vm::violation("CallObjectMethod of a method this VM does not run");
  return nullptr;
}

jobject JNICALL callObjectMethod(JNIEnv* env, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  jobject result = callObjectMethodV(env, object, method, args);
  va_end(args);
  return result;
}

jobject JNICALL callStaticObjectMethodV(JNIEnv* env, jclass target, jmethodID method,
                                        va_list args) {
  vm::checkNoPendingException("CallStaticObjectMethod");
  const ObjectId owner = vm::objectOf(target, "CallStaticObjectMethod");
  bool runsInstall;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // The ID must be the hook class's install with exactly the descriptor AwtKeyHook declares.
    runsInstall = owner != nullptr && owner == state.hookClass && isHookMethod(method, "install") &&
                  reinterpret_cast<const ClassMethod*>(method)->descriptor == kInstallDescriptor;
  }
  if (!runsInstall) {
    vm::violation("CallStaticObjectMethod of a method this VM does not run");
    return nullptr;
  }
  // Arguments are read in the descriptor's order: Component, Object, int, long.
  jobject component = va_arg(args, jobject);
  jobject handler = va_arg(args, jobject);
  const jint slot = va_arg(args, jint);
  const jlong serial = va_arg(args, jlong);
  return install(env, component, handler, slot, serial);
}

jobject JNICALL callStaticObjectMethod(JNIEnv* env, jclass target, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  jobject result = callStaticObjectMethodV(env, target, method, args);
  va_end(args);
  return result;
}

void JNICALL callVoidMethodV(JNIEnv* env, jobject object, jmethodID method, va_list args) {
  bool runsRemove;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Anything other than the hook's remove goes to the base VM's CallVoidMethodV; the
    // pending-exception check below covers remove only.
    runsRemove = isHookMethod(method, "remove");
  }
  if (!runsRemove) {
    state.callVoidMethodV(env, object, method, args);
    return;
  }
  vm::checkNoPendingException("CallVoidMethod");
  remove(object);
}

void JNICALL callVoidMethod(JNIEnv* env, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  callVoidMethodV(env, object, method, args);
  va_end(args);
}

// A key event's byte array, when field is bdata; null otherwise.
std::vector<jbyte>* arrayOf(ObjectId array) {
  // A byte array object's data points to its vector in state.arrays.
  return array != nullptr && vm::classOf(array) == state.byteArrayClass
             ? static_cast<std::vector<jbyte>*>(vm::dataOf(array))
             : nullptr;
}

jobject JNICALL getObjectField(JNIEnv* /*env*/, jobject object, jfieldID field) {
  vm::checkNoPendingException("GetObjectField");
  const ObjectId event = vm::objectOf(object, "GetObjectField");
  if (field != reinterpret_cast<jfieldID>(const_cast<char*>(&kBdataField)) || event == nullptr ||
      vm::classOf(event) != state.keyEventClass) {
    vm::violation("GetObjectField of a field this VM does not have");
    return nullptr;
  }
  // A KeyEvent's data is the ObjectId of its bdata array, or null.
  const ObjectId bdata = static_cast<ObjectId>(vm::dataOf(event));
  return bdata != nullptr ? vm::newLocalRef(bdata) : nullptr;
}

jsize JNICALL getArrayLength(JNIEnv* /*env*/, jarray array) {
  vm::checkNoPendingException("GetArrayLength");
  const std::vector<jbyte>* bytes = arrayOf(vm::objectOf(array, "GetArrayLength"));
  if (bytes == nullptr) {
    vm::violation("GetArrayLength of something that is no array");
    return 0;
  }
  return static_cast<jsize>(bytes->size());
}

void JNICALL getByteArrayRegion(JNIEnv* /*env*/, jbyteArray array, jsize start, jsize length,
                                jbyte* buffer) {
  vm::checkNoPendingException("GetByteArrayRegion");
  const std::vector<jbyte>* bytes = arrayOf(vm::objectOf(array, "GetByteArrayRegion"));
  if (bytes == nullptr) {
    vm::violation("GetByteArrayRegion of something that is no byte array");
    return;
  }
  // start is cast before adding, so the sum is a size_t; with 64 bytes, start 60 and length 8
  // reach 68 and throw.
  if (start < 0 || length < 0 || static_cast<std::size_t>(start) + length > bytes->size()) {
    vm::throwException();  // ArrayIndexOutOfBoundsException
    return;
  }
  std::memcpy(buffer, bytes->data() + start, static_cast<std::size_t>(length));
}

void installFunctions() {
  JNINativeInterface_& table = vm::functions();
  // The base VM's two functions are saved before the table is overwritten; a second run would save
  // these replacements instead, so enable runs this only once.
  state.getMethodID = table.GetMethodID;
  state.callVoidMethodV = table.CallVoidMethodV;
  table.FindClass = findClass;
  table.DefineClass = defineClass;
  table.RegisterNatives = registerNatives;
  table.GetMethodID = getMethodID;
  table.GetStaticMethodID = getStaticMethodID;
  table.GetFieldID = getFieldID;
  table.IsInstanceOf = isInstanceOf;
  table.CallBooleanMethod = callBooleanMethod;
  table.CallBooleanMethodV = callBooleanMethodV;
  table.CallObjectMethod = callObjectMethod;
  table.CallObjectMethodV = callObjectMethodV;
  table.CallStaticObjectMethod = callStaticObjectMethod;
  table.CallStaticObjectMethodV = callStaticObjectMethodV;
  table.CallVoidMethod = callVoidMethod;
  table.CallVoidMethodV = callVoidMethodV;
  table.GetObjectField = getObjectField;
  table.GetArrayLength = getArrayLength;
  table.GetByteArrayRegion = getByteArrayRegion;
}

}  // namespace

bool enable(DisplayableQuery isDisplayable) {
  std::lock_guard<std::mutex> guard(mutex);
  // Once enabled, later calls change nothing, not even the window query.
  if (state.enabled) return true;
  state.isDisplayable = isDisplayable;
  // While the fake VM reports refused class definitions, nothing is created and enabled stays
  // false, so a later call tries again; the query is kept either way.
  if (fake_java::refusedClassDefinitions() > 0) return false;
  state.nativeLibraryClass = vm::newClass(kNativeLibraryClass);
  state.classLoader =
      vm::newObject("NativeLibrary's class loader", vm::newClass("java/lang/ClassLoader"), nullptr);
  state.keyEventClass = vm::newClass("java/awt/event/KeyEvent");
  state.awtEventClass = vm::newClass("java/awt/AWTEvent");
  // The class of the byte arrays made for key events' bdata.
  state.byteArrayClass = vm::newClass("[B");
  installFunctions();
  state.enabled = true;
  return true;
}

bool enabled() {
  std::lock_guard<std::mutex> guard(mutex);
  return state.enabled;
}

bool hookClassDefined() {
  std::lock_guard<std::mutex> guard(mutex);
  return state.hookClass != nullptr;
}

bool hookClassBound() {
  std::lock_guard<std::mutex> guard(mutex);
  return state.bound;
}

void refuseNativeBinding() {
  std::lock_guard<std::mutex> guard(mutex);
  state.bindingRefused = true;
}

void refuseHookFor(jobject component) {
  const ObjectId refused = vm::objectOf(component, "refuseHookFor");
  std::lock_guard<std::mutex> guard(mutex);
  state.refused.insert(refused);
}

bool dispatchKeyEvent(jobject component, jint id, const void* message, std::size_t size) {
  const ObjectId target = vm::objectOf(component, "dispatchKeyEvent");
  const Hook* first;
  ObjectId hookClass;
  ObjectId event;
  {
    std::lock_guard<std::mutex> guard(mutex);
    first = firstHookOf(target);
    // Without an attached hook no event is made and nothing is called.
    if (first == nullptr) return false;
    hookClass = state.hookClass;
    const auto* bytes = static_cast<const jbyte*>(message);
    // The size bytes are copied into a deque element, whose address stays fixed as the bdata
    // object's data.
    state.arrays.emplace_back(bytes, bytes + size);
    const ObjectId bdata = vm::newObject("bdata", state.byteArrayClass, &state.arrays.back());
    // The KeyEvent's data is its bdata object's ID, which getObjectField hands back.
    event = vm::newObject("KeyEvent", state.keyEventClass, const_cast<void*>(bdata));
  }
  // Looked up after the lock is released, since boundNative takes the mutex.
  auto keyEvent = reinterpret_cast<KeyEventNative>(boundNative("keyEvent", kKeyEventDescriptor));
  if (keyEvent == nullptr) {
    vm::violation("a key event for a hook whose keyEvent is not bound");
    // A hook was found, so the result is true even though no native ran.
    return true;
  }
  // The native gets the hook class as its jclass, then the first hook's slot and serial, the event
  // id and the event.
  keyEvent(fake_java::env(), static_cast<jclass>(vm::argumentRef(hookClass)), first->slot,
           first->serial, id, vm::argumentRef(event));
  // The event thread goes on dispatching: nothing may be left pending.
  vm::checkNoPendingException("keyEvent's return to the toolkit listener");
  return true;
}

bool dispatchFocusLost(jobject component) {
  const ObjectId target = vm::objectOf(component, "dispatchFocusLost");
  const Hook* first;
  ObjectId hookClass;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // The same first-hook rule as for key events; no event object is made.
    first = firstHookOf(target);
    if (first == nullptr) return false;
    hookClass = state.hookClass;
  }
  auto focusLost =
      reinterpret_cast<FocusLostNative>(boundNative("focusLost", kFocusLostDescriptor));
  if (focusLost == nullptr) {
    vm::violation("a focus loss for a hook whose focusLost is not bound");
    return true;
  }
  focusLost(fake_java::env(), static_cast<jclass>(vm::argumentRef(hookClass)), first->slot,
            first->serial);
  vm::checkNoPendingException("focusLost's return to the toolkit listener");
  return true;
}

int attachedHooks() {
  std::lock_guard<std::mutex> guard(mutex);
  int attached = 0;
  // Removed hooks stay in the deque and are skipped here.
  for (const Hook& hook : state.hooks) attached += hook.attached ? 1 : 0;
  return attached;
}

bool toolkitListenerInstalled() {
  std::lock_guard<std::mutex> guard(mutex);
  // True while at least one attached hook's component had a window at install.
  return state.displayableHooks > 0;
}

}  // namespace fake_awt
