#include "test_components.h"

#include <gtest/gtest.h>

#include "win32/host/host_window_lookup.h"

namespace {

constexpr char kTestComponent[] = "strokelink/testhandlers/TestComponent";

// Prints and clears a pending exception, so the next JNI call is not made with one pending. It
// records a non-fatal failure, so the test goes on.
void checkNoException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return;
  env->ExceptionDescribe();
  env->ExceptionClear();
  ADD_FAILURE() << what << " threw";
}

// Returns a local reference the caller must delete. It is null, with a failure recorded, when the
// class cannot be found.
jclass testComponentClass(JNIEnv* env) {
  jclass found = env->FindClass(kTestComponent);
  checkNoException(env, kTestComponent);
  return found;
}

// Calls a static, argument-less factory of TestComponent by name, for example "shown" or
// "refusingHooks", and returns its component as a local reference.
jobject callFactory(JNIEnv* env, const char* name) {
  jclass components = testComponentClass(env);
  jobject component = env->CallStaticObjectMethod(
      components,
      env->GetStaticMethodID(components, name, "()Lstrokelink/testhandlers/TestComponent;"));
  checkNoException(env, name);
  env->DeleteLocalRef(components);
  return component;
}

}  // namespace

// The (ZZ) constructor takes lightweight first, then refusesHook.
jobject newTestComponent(JNIEnv* env, bool lightweight, bool refusesHook) {
  jclass components = testComponentClass(env);
  jobject component =
      env->NewObject(components, env->GetMethodID(components, "<init>", "(ZZ)V"),
                     static_cast<jboolean>(lightweight), static_cast<jboolean>(refusesHook));
  checkNoException(env, "new TestComponent");
  env->DeleteLocalRef(components);
  return component;
}

jobject shownComponent(JNIEnv* env) { return callFactory(env, "shown"); }

jobject componentRefusingTheHook(JNIEnv* env) { return callFactory(env, "refusingHooks"); }

void giveWindow(JNIEnv* env, jobject component, HostWindow* window) {
  hostWin32::setComponentWindow(env, component, window);
}

void setDisplayable(JNIEnv* env, jobject component, bool displayable) {
  jclass components = testComponentClass(env);
  env->CallVoidMethod(component, env->GetMethodID(components, "setDisplayable", "(Z)V"),
                      static_cast<jboolean>(displayable));
  checkNoException(env, "setDisplayable");
  env->DeleteLocalRef(components);
}

void announceNewWindow(JNIEnv* env, jobject component) {
  jclass components = testComponentClass(env);
  env->CallVoidMethod(component, env->GetMethodID(components, "announceNewWindow", "()V"));
  checkNoException(env, "announceNewWindow");
  env->DeleteLocalRef(components);
}

// Container.add returns the added component as a further local reference; it is released at once.
void addChild(JNIEnv* env, jobject parent, jobject child) {
  jclass container = env->FindClass("java/awt/Container");
  jobject added = env->CallObjectMethod(
      parent, env->GetMethodID(container, "add", "(Ljava/awt/Component;)Ljava/awt/Component;"),
      child);
  checkNoException(env, "Container.add");
  env->DeleteLocalRef(added);
  env->DeleteLocalRef(container);
}

// Builds the focus-lost event in Java, then dispatches it. The event, the class and the AwtEvents
// class references are all released, so callers that loop thousands of times do not grow the
// thread's local frame.
void dispatchFocusLost(JNIEnv* env, jobject from, jobject to) {
  jclass components = testComponentClass(env);
  jobject event = env->CallStaticObjectMethod(
      components,
      env->GetStaticMethodID(components, "focusLost",
                             "(Ljava/awt/Component;Ljava/awt/Component;)Ljava/awt/AWTEvent;"),
      from, to);
  checkNoException(env, "focusLost");
  jclass events = env->FindClass("strokelink/testhandlers/AwtEvents");
  env->CallStaticVoidMethod(
      events,
      env->GetStaticMethodID(events, "dispatchToToolkitListeners", "(Ljava/awt/AWTEvent;)V"),
      event);
  checkNoException(env, "dispatching the focus loss");
  env->DeleteLocalRef(events);
  env->DeleteLocalRef(event);
  env->DeleteLocalRef(components);
}
