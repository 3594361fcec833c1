#include "awt_toolkit.h"

#include <cstring>

namespace {

// The AWTs that are not built on Xt: XToolkit (every Linux runtime since
// Java 7) and the Wayland toolkit of newer ones.
constexpr const char* kToolkitsWithoutXt[] = {"sun.awt.X11.XToolkit", "sun.awt.wl.WLToolkit"};

bool clearedException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// The name of the object's class into buffer (truncated to fit).
bool classNameOf(JNIEnv* env, jobject object, char* buffer, jsize size) {
  jclass objectClass = env->GetObjectClass(object);
  jclass classClass = env->GetObjectClass(objectClass);
  jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  auto name = getName != nullptr ? static_cast<jstring>(env->CallObjectMethod(objectClass, getName))
                                 : nullptr;
  bool copied = false;
  if (!clearedException(env) && name != nullptr) {
    const jsize length = env->GetStringUTFLength(name);
    const char* chars = env->GetStringUTFChars(name, nullptr);
    if (chars != nullptr) {
      const jsize count = length < size - 1 ? length : size - 1;
      std::memcpy(buffer, chars, static_cast<std::size_t>(count));
      buffer[count] = '\0';
      env->ReleaseStringUTFChars(name, chars);
      copied = true;
    }
    clearedException(env);
  }
  if (name != nullptr) env->DeleteLocalRef(name);
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(objectClass);
  return copied;
}

// Plain JNI, not the library's hook class: the AWTs built on Xt are those
// of runtimes too old to define it.
bool toolkitClassName(JNIEnv* env, char* buffer, jsize size) {
  jclass toolkitClass = env->FindClass("java/awt/Toolkit");
  if (toolkitClass == nullptr) {
    clearedException(env);
    return false;
  }
  jmethodID getDefault =
      env->GetStaticMethodID(toolkitClass, "getDefaultToolkit", "()Ljava/awt/Toolkit;");
  jobject toolkit =
      getDefault != nullptr ? env->CallStaticObjectMethod(toolkitClass, getDefault) : nullptr;
  bool named = false;
  if (!clearedException(env) && toolkit != nullptr) named = classNameOf(env, toolkit, buffer, size);
  if (toolkit != nullptr) env->DeleteLocalRef(toolkit);
  env->DeleteLocalRef(toolkitClass);
  return named;
}

}  // namespace

bool awtMayUseXt(JNIEnv* env) {
  char name[128];
  if (!toolkitClassName(env, name, sizeof name)) return false;
  for (const char* withoutXt : kToolkitsWithoutXt) {
    if (std::strcmp(name, withoutXt) == 0) return false;
  }
  return true;
}
