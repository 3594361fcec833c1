#include "awt_hook.h"

#include <atomic>

#include "awt_key_hook_class.h"
#include "mutex.h"

namespace {

constexpr char kHookClassName[] = "wyvra/gui/tessel/keyboard/AwtKeyHook";

// What the library knows of the VM's classes once the hook class is set
// up. Written once, by the thread that sets it up, under setupLock; read by
// everyone else only after they saw the set-up finished under that lock or
// through `ready`. The field ids stay valid while AWT's classes are loaded
// (they belong to the boot loader and never unload).
struct HookClass {
  // Weak: a global reference would keep this copy's class loader, and with
  // it the library itself, from ever being unloaded. The loader holds the
  // class as long as it lives, and the library lives no longer.
  jclass hookClass;
  // java.awt.Component is looked up at each registration instead of held:
  // a global reference would outlive an unloaded copy of the library.
  bool awtPresent;
  jmethodID isLightweight;
  jmethodID install;
  jmethodID remove;
  jfieldID rawCode;  // KeyEvent.rawCode
  jfieldID bdata;    // AWTEvent.bdata
};

// The one-time set-up: every caller either finds it finished, waits for the
// thread doing it, or (that thread itself, re-entered from Java that the
// set-up ran) goes on without it.
enum class Setup { kNotStarted, kUnderWay, kDone };

Mutex setupLock;
Condition setupFinished;
Setup setup = Setup::kNotStarted;
ThreadId settingUp = 0;
HookClass hookClass;
bool hookUsable = false;         // the hook class is defined and bound
std::atomic<bool> ready{false};  // the set-up is finished: hookClass may be read

bool clearedException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

jfieldID fieldOf(JNIEnv* env, const char* className, const char* name, const char* signature) {
  jclass owner = env->FindClass(className);
  if (owner == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  jfieldID field = env->GetFieldID(owner, name, signature);
  clearedException(env);
  env->DeleteLocalRef(owner);
  return field;
}

// The class loader of this copy's NativeLibrary, whose native method is
// running (FindClass looks in its loader); null (the boot loader) when the
// entry points are called some other way.
jobject nativeLibraryLoader(JNIEnv* env) {
  jclass nativeLibrary = env->FindClass(kNativeLibraryClass);
  if (nativeLibrary == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  jobject loader = nullptr;
  jclass classClass = env->GetObjectClass(nativeLibrary);
  jmethodID getClassLoader =
      env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  if (getClassLoader != nullptr) loader = env->CallObjectMethod(nativeLibrary, getClassLoader);
  if (clearedException(env)) loader = nullptr;
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(nativeLibrary);
  return loader;
}

jclass defineHookClass(JNIEnv* env) {
  jobject loader = nativeLibraryLoader(env);
  jclass defined = env->DefineClass(kHookClassName, loader,
                                    reinterpret_cast<const jbyte*>(kAwtKeyHookClassBytes),
                                    static_cast<jsize>(kAwtKeyHookClassSize));
  if (clearedException(env)) defined = nullptr;
  if (loader != nullptr) env->DeleteLocalRef(loader);
  return defined;
}

bool bindHookClass(JNIEnv* env, jclass local, HookClass& loaded) {
  const JNINativeMethod natives[] = {
      {const_cast<char*>("keyEvent"), const_cast<char*>("(IJILjava/awt/AWTEvent;)V"),
       reinterpret_cast<void*>(&onHookKeyEvent)},
      {const_cast<char*>("focusLost"), const_cast<char*>("(IJ)V"),
       reinterpret_cast<void*>(&onHookFocusLost)},
      {const_cast<char*>("windowChanged"), const_cast<char*>("(IJLjava/awt/Component;Z)V"),
       reinterpret_cast<void*>(&onHookWindowChanged)},
  };
  // A failed binding leaves NoSuchMethodError pending: cleared either way.
  const bool bound = env->RegisterNatives(local, natives, 3) == JNI_OK;
  if (clearedException(env) || !bound) return false;
  loaded.install = env->GetStaticMethodID(
      local, "install",
      "(Ljava/awt/Component;Ljava/lang/Object;IJ)Lwyvra/gui/tessel/keyboard/AwtKeyHook;");
  // A failed lookup leaves NoSuchMethodError pending: no JNI call after it.
  if (clearedException(env) || loaded.install == nullptr) return false;
  loaded.remove = env->GetMethodID(local, "remove", "()V");
  return !clearedException(env) && loaded.remove != nullptr;
}

void loadComponentClass(JNIEnv* env, HookClass& loaded) {
  jclass component = env->FindClass("java/awt/Component");
  if (component == nullptr) {
    env->ExceptionClear();
    return;
  }
  loaded.isLightweight = env->GetMethodID(component, "isLightweight", "()Z");
  clearedException(env);
  loaded.awtPresent = true;
  env->DeleteLocalRef(component);
}

// Defines and binds the hook class; false when the AWT or the VM refuses.
bool loadHookClass(JNIEnv* env, HookClass& loaded) {
  if (!loaded.awtPresent) return false;
  jclass local = defineHookClass(env);
  if (local == nullptr) return false;
  bool complete = bindHookClass(env, local, loaded);
  if (complete) {
    loaded.rawCode = fieldOf(env, "java/awt/event/KeyEvent", "rawCode", "J");
    loaded.bdata = fieldOf(env, "java/awt/AWTEvent", "bdata", "[B");
    loaded.hookClass = static_cast<jclass>(env->NewWeakGlobalRef(local));
    complete = loaded.hookClass != nullptr;
  }
  env->DeleteLocalRef(local);
  return complete;
}

// True once the set-up is finished (by this thread or another); false only
// for the thread doing it, called again from inside it.
bool setUp(JNIEnv* env) {
  if (ready.load(std::memory_order_acquire)) return true;
  {
    MutexGuard guard(setupLock);
    const ThreadId self = currentThreadId();
    while (setup == Setup::kUnderWay) {
      if (settingUp == self) return false;
      guard.wait(setupFinished);
    }
    if (setup == Setup::kDone) return true;
    setup = Setup::kUnderWay;
    settingUp = self;
  }
  // Defining the class may run Java (the class loader's): no lock is held.
  HookClass loaded{};
  loadComponentClass(env, loaded);
  const bool usable = loadHookClass(env, loaded);
  MutexGuard guard(setupLock);
  hookClass = loaded;
  hookUsable = usable;
  setup = Setup::kDone;
  ready.store(true, std::memory_order_release);
  signalAll(setupFinished);
  return true;
}

}  // namespace

ComponentKind componentKindOf(JNIEnv* env, jobject object) {
  if (!setUp(env) || !hookClass.awtPresent) return ComponentKind::kHeavyweight;
  jclass component = env->FindClass("java/awt/Component");
  if (component == nullptr) {
    env->ExceptionClear();
    return ComponentKind::kHeavyweight;
  }
  const bool isComponent = env->IsInstanceOf(object, component) != JNI_FALSE;
  env->DeleteLocalRef(component);
  if (!isComponent) return ComponentKind::kNotAComponent;
  if (hookClass.isLightweight == nullptr) return ComponentKind::kHeavyweight;
  const bool lightweight = env->CallBooleanMethod(object, hookClass.isLightweight) != JNI_FALSE;
  if (clearedException(env)) return ComponentKind::kHeavyweight;
  return lightweight ? ComponentKind::kLightweight : ComponentKind::kHeavyweight;
}

jobject installAwtHook(JNIEnv* env, jobject component, jobject handler, RegistrationId id) {
  if (!setUp(env) || !hookUsable) return nullptr;
  // The class is held weakly: a local reference makes it a receiver.
  jclass localClass = static_cast<jclass>(env->NewLocalRef(hookClass.hookClass));
  if (localClass == nullptr) return nullptr;
  jobject hook =
      env->CallStaticObjectMethod(localClass, hookClass.install, component, handler,
                                  static_cast<jint>(id.slot), static_cast<jlong>(id.serial));
  env->DeleteLocalRef(localClass);
  if (clearedException(env)) return nullptr;
  return hook;
}

void removeAwtHook(JNIEnv* env, jobject hook) {
  if (hook == nullptr || !ready.load(std::memory_order_acquire) || !hookUsable) return;
  env->CallVoidMethod(hook, hookClass.remove);
  clearedException(env);
}

jlong keyEventRawCode(JNIEnv* env, jobject keyEvent) {
  if (!ready.load(std::memory_order_acquire) || hookClass.rawCode == nullptr) return 0;
  return env->GetLongField(keyEvent, hookClass.rawCode);
}

jbyteArray awtEventNativeData(JNIEnv* env, jobject event) {
  if (!ready.load(std::memory_order_acquire) || hookClass.bdata == nullptr) return nullptr;
  return static_cast<jbyteArray>(env->GetObjectField(event, hookClass.bdata));
}
