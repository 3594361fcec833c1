#include "awt_toolkit.h"

#include <cstring>

namespace {

// The AWTs built on Xt: the Motif AWT of Java 1.1 to 6 (the default on
// Linux and Solaris up to Java 1.4, an option until Java 6). Every other
// toolkit is taken to do without Xt: XToolkit (Java 5 on, the only one
// since Java 7), the Wayland toolkit, HeadlessToolkit (it wraps another, and
// a headless AWT has no windows) and any toolkit an application wraps or
// brings.
constexpr const char* kToolkitsOnXt[] = {"sun.awt.motif.MToolkit"};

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
  for (const char* onXt : kToolkitsOnXt) {
    if (std::strcmp(name, onXt) == 0) return true;
  }
  return false;
}
