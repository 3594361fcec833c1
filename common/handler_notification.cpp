#include "handler_notification.h"

namespace {

jmethodID lookUpMethod(JNIEnv* env, jclass handlerClass, const char* name) {
  jmethodID method = env->GetMethodID(handlerClass, name, kNotifyMethodSignature);
  // A failed lookup leaves NoSuchMethodError pending; with it pending, the
  // next JNI calls would be illegal.
  if (env->ExceptionCheck()) env->ExceptionClear();
  return method;
}

}  // namespace

HandlerMethods lookUpHandlerMethods(JNIEnv* env, jobject handler) {
  if (env == nullptr || handler == nullptr) return {};
  jclass handlerClass = env->GetObjectClass(handler);
  if (handlerClass == nullptr) return {};
  const HandlerMethods methods{lookUpMethod(env, handlerClass, kNotifyKeyPressedMethod),
                               lookUpMethod(env, handlerClass, kNotifyKeyReleasedMethod), true};
  // The event thread may never return to Java (the Windows window thread sits
  // in its message loop), so its local references are never freed for it.
  env->DeleteLocalRef(handlerClass);
  return methods;
}

void callHandlerMethod(JNIEnv* env, jobject handler, jmethodID method, KeyCode code) {
  if (env == nullptr || handler == nullptr || method == nullptr) return;
  env->CallVoidMethod(handler, method, code);
  if (env->ExceptionCheck()) env->ExceptionClear();
}
