#include "subclass.h"

#include <cstdint>

#include "common/key_delivery.h"
#include "common/platform.h"
#include "common/saved_vm.h"
#include "keystroke_filter.h"
#include "state_block.h"

namespace {

NativeWindowId idOf(HWND window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window));
}

HWND windowOf(NativeWindowId id) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(id)); }

// AWT's component windows are Unicode windows. Going through the ANSI
// functions would make Windows convert every message passed on to the
// component to the ANSI code page and back, turning characters outside it
// into '?'. The window's own kind decides.
WNDPROC replaceWindowProc(HWND window, WNDPROC replacement) {
  const auto value = reinterpret_cast<LONG_PTR>(replacement);
  const LONG_PTR previous = IsWindowUnicode(window)
                                ? SetWindowLongPtrW(window, GWLP_WNDPROC, value)
                                : SetWindowLongPtrA(window, GWLP_WNDPROC, value);
  return reinterpret_cast<WNDPROC>(previous);
}

// The window's own procedure when the registrations no longer know it: the
// window was unhooked while this message was on its way, and its procedure
// is its own again, unless a registration has hooked it anew meanwhile,
// which then knows it. Asked a few times over while hooks come and go.
WNDPROC ownProcedure(HWND window, bool unicode) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto now = reinterpret_cast<WNDPROC>(unicode ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                       : GetWindowLongPtrA(window, GWLP_WNDPROC));
    if (now != keyWindowProc) return now;
    if (void* own = registrationOfWindow(idOf(window)).data) return reinterpret_cast<WNDPROC>(own);
  }
  return nullptr;
}

LRESULT passOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool unicode = IsWindowUnicode(window) != 0;
  if (previous == nullptr) previous = ownProcedure(window, unicode);
  if (previous == nullptr || previous == keyWindowProc) {
    return unicode ? DefWindowProcW(window, message, wParam, lParam)
                   : DefWindowProcA(window, message, wParam, lParam);
  }
  // A Unicode window's messages must stay Unicode: going through the ANSI
  // call would convert text messages to the ANSI code page and back.
  return unicode ? CallWindowProcW(previous, window, message, wParam, lParam)
                 : CallWindowProcA(previous, window, message, wParam, lParam);
}

}  // namespace

bool hookWindow(NativeWindowId id, void** data) {
  // Null: no window (destroyed since AWT reported it), or not one this
  // process may subclass; nothing was installed.
  WNDPROC previous = replaceWindowProc(windowOf(id), keyWindowProc);
  *data = reinterpret_cast<void*>(previous);
  return previous != nullptr;
}

void unhookWindow(NativeWindowId id, void* data) {
  replaceWindowProc(windowOf(id), reinterpret_cast<WNDPROC>(data));
}

LRESULT CALLBACK keyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowRegistration hooked = registrationOfWindow(idOf(window));
  auto previous = reinterpret_cast<WNDPROC>(hooked.data);
  if (message == WM_NCDESTROY) {
    // The window's last message: it is given back before it goes, and the
    // registrations never touch it again.
    if (void* original = forgetDestroyedWindow(idOf(window))) {
      previous = reinterpret_cast<WNDPROC>(original);
      replaceWindowProc(window, previous);
    }
    return passOn(previous, window, message, wParam, lParam);
  }
  if (hooked.keysFromWindow) {
    const KeyTarget target{hooked.id, nullptr, nullptr};
    // Key messages are consumed: the component never sees them.
    if (filterKeyMessage(stateBlock.windowMessages, target, message, wParam, lParam)) return 0;
    if (message == WM_KILLFOCUS) releaseHeldKeys(nullptr, hooked.id, attachToSavedVm);
  }
  return passOn(previous, window, message, wParam, lParam);
}
