#include "handler_notification.h"

namespace {

jmethodID lookUpMethod(JNIEnv* env, jclass handlerClass, const char* name) {
  jmethodID method = env->GetMethodID(handlerClass, name, kNotifyMethodSignature);
  // A failed lookup leaves NoSuchMethodError pending; with it pending, the
  // next JNI calls would be illegal.
  if (env->ExceptionCheck()) env->ExceptionClear();
  return method;
}

// The current thread and its uncaught-exception handler, as local
// references; false (and nothing pending) when either cannot be had.
bool uncaughtHandlerOfThisThread(JNIEnv* env, jobject* thread, jobject* handler) {
  *thread = nullptr;
  *handler = nullptr;
  jclass threadClass = env->FindClass("java/lang/Thread");
  if (threadClass == nullptr) {
    env->ExceptionClear();
    return false;
  }
  jmethodID currentThread =
      env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
  jmethodID getHandler = currentThread != nullptr
                             ? env->GetMethodID(threadClass, "getUncaughtExceptionHandler",
                                                "()Ljava/lang/Thread$UncaughtExceptionHandler;")
                             : nullptr;
  if (getHandler != nullptr) *thread = env->CallStaticObjectMethod(threadClass, currentThread);
  if (*thread != nullptr && !env->ExceptionCheck()) {
    *handler = env->CallObjectMethod(*thread, getHandler);
  }
  env->DeleteLocalRef(threadClass);
  if (env->ExceptionCheck()) env->ExceptionClear();
  return *thread != nullptr && *handler != nullptr;
}

// The VM's own printing of an exception, which leaves none pending.
void printException(JNIEnv* env, jthrowable thrown) {
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (env->Throw(thrown) == JNI_OK) env->ExceptionDescribe();
  if (env->ExceptionCheck()) env->ExceptionClear();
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
  // A weak reference is no receiver: a strong local one is made for the call.
  jobject receiver = env->NewLocalRef(handler);
  if (receiver == nullptr) return;
  env->CallVoidMethod(receiver, method, code);
  reportPendingException(env);
  env->DeleteLocalRef(receiver);
}

void reportPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  jobject thread = nullptr;
  jobject uncaughtHandler = nullptr;
  if (thrown != nullptr && uncaughtHandlerOfThisThread(env, &thread, &uncaughtHandler)) {
    jclass handlerClass = env->GetObjectClass(uncaughtHandler);
    jmethodID uncaught = env->GetMethodID(handlerClass, "uncaughtException",
                                          "(Ljava/lang/Thread;Ljava/lang/Throwable;)V");
    if (uncaught != nullptr) {
      env->CallVoidMethod(uncaughtHandler, uncaught, thread, thrown);
      // As the VM does, an exception thrown by the uncaught-exception
      // handler itself is dropped.
      if (env->ExceptionCheck()) env->ExceptionClear();
    } else {
      printException(env, thrown);
    }
    env->DeleteLocalRef(handlerClass);
  } else if (thrown != nullptr) {
    printException(env, thrown);
  }
  if (uncaughtHandler != nullptr) env->DeleteLocalRef(uncaughtHandler);
  if (thread != nullptr) env->DeleteLocalRef(thread);
  if (thrown != nullptr) env->DeleteLocalRef(thrown);
}
