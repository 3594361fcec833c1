// The X11 side of attaching a registration. Where the AWT is built on Xt
// and Xt knows the component's window, the window is its widget, which an
// Xt event handler hooks (xt_handler.cpp) and whose key events are reported
// from there. Everywhere else (XToolkit: every runtime since Java 7) it is
// the X window, which is not hooked: the AWT's key events report its keys.
// Either way the server's keymap is read while the AWT's display is safe to
// use, so the codes follow a changed keymap.
#include <cstdint>
#include <cstring>

#include "common/awt_hook.h"
#include "common/platform.h"
#include "keycode_map.h"
#include "widget_lookup.h"
#include "xt_handler.h"

namespace {

// The AWTs that are not built on Xt: XToolkit (every Linux runtime since
// Java 7) and the Wayland toolkit of newer ones.
constexpr const char* kToolkitsWithoutXt[] = {"sun.awt.X11.XToolkit", "sun.awt.wl.WLToolkit"};

// Another library may have brought Xt into the process; that Xt never opened
// the AWT's display and would end the process if asked about it. So Xt is
// asked only when the AWT is not one known to do without it.
bool mayAskXt(JNIEnv* env) {
  char name[128];
  if (!awtToolkitClassName(env, name, sizeof name)) return false;
  for (const char* withoutXt : kToolkitsWithoutXt) {
    if (std::strcmp(name, withoutXt) == 0) return false;
  }
  return true;
}

}  // namespace

bool withNativeWindow(JNIEnv* env, jobject heavyweight, WhileWindowLocked work, void* context) {
  const ComponentWindow found =
      lookupComponentWindow(env, heavyweight, WindowLookup{mayAskXt(env), updateKeycodeMap});
  if (found.widget != nullptr) {
    work({static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(found.widget)), true, true},
         context);
    return true;
  }
  if (found.window == 0) return false;
  work({static_cast<NativeWindowId>(found.window), false, false}, context);
  return true;
}

bool hookWindow(NativeWindowId window, void** data) {
  *data = nullptr;
  return insertXtHandler(reinterpret_cast<Widget>(static_cast<std::intptr_t>(window)));
}

void unhookWindow(NativeWindowId window, void* /*data*/) {
  removeXtHandler(reinterpret_cast<Widget>(static_cast<std::intptr_t>(window)));
}

void onRegistered() {}
