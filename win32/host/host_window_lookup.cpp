#include "host_window_lookup.h"

#include <mutex>

#include "win32/window_lookup.h"

namespace {

struct ComponentWindow {
  jweak component;
  HWND window;
};

constexpr int kComponents = 256;
std::mutex lock;
ComponentWindow components[kComponents];

}  // namespace

namespace hostWin32 {

void setComponentWindow(JNIEnv* env, jobject component, HWND window) {
  std::lock_guard<std::mutex> guard(lock);
  for (ComponentWindow& entry : components) {
    if (entry.component != nullptr && env->IsSameObject(entry.component, component)) {
      entry.window = window;
      return;
    }
  }
  for (ComponentWindow& entry : components) {
    if (entry.component == nullptr) {
      entry = {env->NewWeakGlobalRef(component), window};
      return;
    }
  }
}

void forgetComponentWindows(JNIEnv* env) {
  std::lock_guard<std::mutex> guard(lock);
  for (ComponentWindow& entry : components) {
    if (entry.component != nullptr) env->DeleteWeakGlobalRef(entry.component);
    entry = {};
  }
}

}  // namespace hostWin32

bool withComponentWindow(JNIEnv* env, jobject component, WithWindow work, void* context) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const ComponentWindow& entry : components) {
      if (entry.component != nullptr && env->IsSameObject(entry.component, component)) {
        window = entry.window;
        break;
      }
    }
  }
  // A component whose window was set to null still has a slot, but reads as having no window, so
  // work is not called.
  if (window == nullptr) return false;
  // Work runs after the lock is released, so it may call setComponentWindow without deadlocking on
  // the non-recursive mutex.
  work(window, context);
  return true;
}
