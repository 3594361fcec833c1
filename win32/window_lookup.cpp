// The window is the hwnd of the surface's Win32 info record.
#include "window_lookup.h"

#include <jawt_md.h>

#include "common/jawt_binding.h"
#include "common/java_contract.h"

bool withComponentWindow(JNIEnv* env, jobject component, WithWindow work, void* context) {
  JAWT awt{};
  awt.version = kJawtVersion;
  if (getAwt(env, &awt) == JNI_FALSE) return false;
  JAWT_DrawingSurface* surface = awt.GetDrawingSurface(env, component);
  if (surface == nullptr) return false;
  if ((surface->Lock(surface) & JAWT_LOCK_ERROR) != 0) {
    awt.FreeDrawingSurface(surface);
    return false;
  }
  bool found = false;
  if (JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface)) {
    // A surface without a Win32 record (or with no window in it) yields no
    // window.
    const auto* win32Info = static_cast<const JAWT_Win32DrawingSurfaceInfo*>(info->platformInfo);
    HWND window = win32Info != nullptr ? win32Info->hwnd : nullptr;
    if (window != nullptr) {
      work(window, context);
      found = true;
    }
    surface->FreeDrawingSurfaceInfo(info);
  }
  surface->Unlock(surface);
  awt.FreeDrawingSurface(surface);
  return found;
}
