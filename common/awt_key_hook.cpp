#include "awt_key_hook.h"

#include <cstring>

#include "awt_key_hook_class.h"

namespace {

constexpr char kHookClassName[] = "wyvra/gui/tessel/keyboard/AwtKeyHook";
constexpr int kHookTableSize = 100;

struct HookEntry {
  NativeWindowId window;  // 0 marks a free entry
  jobject hook;           // global reference to the AwtKeyHook
};

// What the library knows of the VM's classes once the hook class is defined.
// Written under the RegistrationLock before the first hook is installed; the
// event path reads only the field ids, which stay valid while AWT's classes
// are loaded (they belong to the boot loader and never unload).
struct HookClass {
  jclass hookClass;  // global reference
  jmethodID install;
  jmethodID remove;
  jmethodID toolkitClassName;
  jfieldID rawCode;  // KeyEvent.rawCode
  jfieldID bdata;    // AWTEvent.bdata
};

HookClass hookClass;
HookEntry hookTable[kHookTableSize];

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

// The class as this VM has it: found if an earlier load of the library (or
// another copy of it) defined it already, else defined from the bytes built
// into the library, in the boot loader, where every AWT class is visible.
jclass findOrDefineHookClass(JNIEnv* env) {
  jclass found = env->FindClass(kHookClassName);
  if (found != nullptr) return found;
  env->ExceptionClear();
  jclass defined = env->DefineClass(kHookClassName, nullptr,
                                    reinterpret_cast<const jbyte*>(kAwtKeyHookClassBytes),
                                    static_cast<jsize>(kAwtKeyHookClassSize));
  if (clearedException(env)) return nullptr;
  return defined;
}

bool loadHookClass(JNIEnv* env) {
  if (hookClass.hookClass != nullptr) return true;
  jclass local = findOrDefineHookClass(env);
  if (local == nullptr) return false;
  const JNINativeMethod natives[] = {
      {const_cast<char*>("keyEvent"), const_cast<char*>("(JILjava/awt/AWTEvent;)V"),
       reinterpret_cast<void*>(&onAwtKeyEvent)},
  };
  HookClass loaded{};
  bool complete = env->RegisterNatives(local, natives, 1) == JNI_OK && !clearedException(env);
  if (complete) {
    loaded.install = env->GetStaticMethodID(
        local, "install", "(Ljava/awt/Component;J)Lwyvra/gui/tessel/keyboard/AwtKeyHook;");
    loaded.remove = env->GetMethodID(local, "remove", "()V");
    loaded.toolkitClassName =
        env->GetStaticMethodID(local, "toolkitClassName", "()Ljava/lang/String;");
    complete = !clearedException(env) && loaded.install != nullptr && loaded.remove != nullptr &&
               loaded.toolkitClassName != nullptr;
  }
  if (complete) {
    loaded.rawCode = fieldOf(env, "java/awt/event/KeyEvent", "rawCode", "J");
    loaded.bdata = fieldOf(env, "java/awt/AWTEvent", "bdata", "[B");
    loaded.hookClass = static_cast<jclass>(env->NewGlobalRef(local));
    complete = loaded.hookClass != nullptr;
  }
  env->DeleteLocalRef(local);
  if (complete) hookClass = loaded;
  return complete;
}

HookEntry* findHook(NativeWindowId window) {
  for (HookEntry& entry : hookTable) {
    if (entry.window == window) return &entry;
  }
  return nullptr;
}

}  // namespace

bool installAwtKeyHook(JNIEnv* env, jobject component, NativeWindowId window) {
  if (component == nullptr || window == 0) return false;
  if (findHook(window) != nullptr) return true;
  HookEntry* free = findHook(0);
  if (free == nullptr || !loadHookClass(env)) return false;
  jobject local =
      env->CallStaticObjectMethod(hookClass.hookClass, hookClass.install, component, window);
  if (clearedException(env) || local == nullptr) return false;
  jobject hook = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  if (hook == nullptr) return false;
  *free = {window, hook};
  return true;
}

void removeAwtKeyHook(JNIEnv* env, NativeWindowId window) {
  if (window == 0) return;
  HookEntry* entry = findHook(window);
  if (entry == nullptr) return;
  env->CallVoidMethod(entry->hook, hookClass.remove);
  clearedException(env);
  env->DeleteGlobalRef(entry->hook);
  *entry = {0, nullptr};
}

bool awtToolkitClassName(JNIEnv* env, char* buffer, int size) {
  if (size <= 0 || !loadHookClass(env)) return false;
  auto name = static_cast<jstring>(
      env->CallStaticObjectMethod(hookClass.hookClass, hookClass.toolkitClassName));
  if (clearedException(env) || name == nullptr) return false;
  const jsize length = env->GetStringUTFLength(name);
  const char* chars = env->GetStringUTFChars(name, nullptr);
  bool copied = false;
  if (chars != nullptr) {
    const int count = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, chars, static_cast<std::size_t>(count));
    buffer[count] = '\0';
    env->ReleaseStringUTFChars(name, chars);
    copied = true;
  }
  clearedException(env);
  env->DeleteLocalRef(name);
  return copied;
}

jlong keyEventRawCode(JNIEnv* env, jobject keyEvent) {
  if (hookClass.rawCode == nullptr) return 0;
  return env->GetLongField(keyEvent, hookClass.rawCode);
}

jbyteArray awtEventNativeData(JNIEnv* env, jobject event) {
  if (hookClass.bdata == nullptr) return nullptr;
  return static_cast<jbyteArray>(env->GetObjectField(event, hookClass.bdata));
}
