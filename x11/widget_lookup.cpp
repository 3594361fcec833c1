/*
 * Finds the X display, window and, when allowed, the Xt widget behind an AWT component.
 * lookupComponentWindow gets the JAWT drawing surface and locks it; windowOfLockedSurface reads
 * the X11 surface info, asks Xt and runs the caller's whileLocked callback before the lock is
 * released. Surface, lock and info are released in the reverse order they were taken.
 */
#include "widget_lookup.h"

#include <jawt_md.h>

#include "common/java_contract.h"
#include "common/jawt_binding.h"
#include "xt_binding.h"

namespace {

// Xt is asked while the surface is locked: JAWT's Lock holds AWT's toolkit
// lock, so AWT cannot destroy or replace the window during the lookup.
ComponentWindow windowOfLockedSurface(JAWT_DrawingSurface* surface, const WindowLookup& lookup) {
  ComponentWindow found{};
  JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface);
  if (info == nullptr) return found;
  const auto* x11 = static_cast<const JAWT_X11DrawingSurfaceInfo*>(info->platformInfo);
  if (x11 != nullptr && x11->display != nullptr && x11->drawable != 0) {
    found.display = x11->display;
    found.window = x11->drawable;
    XtWindowToWidgetFunction windowToWidget = lookup.askXt ? findXtWindowToWidget() : nullptr;
    if (windowToWidget != nullptr) found.widget = windowToWidget(x11->display, x11->drawable);
    // Runs only when a display and window were found, and before the surface info is freed.
    if (lookup.whileLocked != nullptr) lookup.whileLocked(found, lookup.context);
  }
  surface->FreeDrawingSurfaceInfo(info);
  return found;
}

}  // namespace

ComponentWindow lookupComponentWindow(JNIEnv* env, jobject component, const WindowLookup& lookup) {
  JAWT awt{};
  awt.version = kJawtVersion;
  if (getAwt(env, &awt) == JNI_FALSE) return {};
  JAWT_DrawingSurface* surface = awt.GetDrawingSurface(env, component);
  if (surface == nullptr) return {};
  ComponentWindow found{};
  // Only the error bit counts as failure; other lock flags still leave the surface locked.
  if ((surface->Lock(surface) & JAWT_LOCK_ERROR) == 0) {
    found = windowOfLockedSurface(surface, lookup);
    surface->Unlock(surface);
  }
  awt.FreeDrawingSurface(surface);
  return found;
}
