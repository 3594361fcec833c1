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

void callHandlerMethod(JNIEnv* env, HandlerRef handler, const char* method, KeyCode code) {
  if (env == nullptr || handler == nullptr) return;
  jclass handlerClass = env->GetObjectClass(handler);
  if (handlerClass == nullptr) return;
  callHandlerMethod(env, handler, lookUpMethod(env, handlerClass, method), code);
  env->DeleteLocalRef(handlerClass);
}

bool deliverToPinned(JNIEnv* env, PinnedHandler& pinned, bool pressed, KeyCode code) {
  const bool lookedUp = !pinned.methods.known;
  if (lookedUp) pinned.methods = lookUpHandlerMethods(env, pinned.local);
  callHandlerMethod(env, pinned.local, pressed ? pinned.methods.pressed : pinned.methods.released,
                    code);
  return lookedUp && pinned.methods.known;
}
