// The Windows side of attaching a registration: a component's window is
// its HWND, which the subclass (subclass.cpp) hooks.
#include <cstdint>

#include "common/platform.h"
#include "window_lookup.h"

namespace {

struct Work {
  WhileWindowLocked work;
  void* context;
};

void withWindow(HWND window, void* context) {
  const auto& work = *static_cast<Work*>(context);
  const NativeWindow native{static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window)),
                            true, false};
  work.work(native, work.context);
}

}  // namespace

bool withNativeWindow(JNIEnv* env, jobject heavyweight, WhileWindowLocked work, void* context) {
  Work forward{work, context};
  return withComponentWindow(env, heavyweight, withWindow, &forward);
}

// A registration's key stream starts afresh when it gets a window
// (keyStreamLostWindow): nothing to do for the others.
void onRegistered() {}
