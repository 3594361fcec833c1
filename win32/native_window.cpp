// The Windows side of attaching a registration: a component's window is
// its HWND, which the subclass (subclass.cpp) hooks.
#include <cstdint>

#include "common/platform.h"
#include "state_block.h"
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

void onRegistered() {
  // Every registration that finds its window starts the Japanese layout's
  // Hankaku/Zenkaku alternation afresh with a press.
  setKanjiToggle(stateBlock.windowMessages, false);
  setKanjiToggle(stateBlock.awtEvents, false);
}
