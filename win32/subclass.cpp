#include "subclass.h"

#include <cstdint>

#include "common/key_delivery.h"
#include "common/platform.h"
#include "common/saved_vm.h"
#include "keystroke_filter.h"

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

WNDPROC currentProcedure(HWND window) {
  return reinterpret_cast<WNDPROC>(IsWindowUnicode(window)
                                       ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                       : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

// Another subclass may be put on top of this copy's (another copy of the
// library, in another class loader, or the application), and the two given
// back in either order. This copy takes itself out of the window's chain
// only while the window's procedure is its own: otherwise the subclass above
// would pass its messages to a procedure that has left (DefWindowProc, or a
// crash once this copy is unloaded). It stays in the chain instead and
// passes everything on to the procedure it replaced, which a window property
// of this copy's own keeps (the table keeps registrations, and this window
// has none); the property goes when the window is hooked again or destroyed.
struct PropertyName {
  wchar_t text[40];
};

// Named after this copy's procedure: unique to the copy in the process.
PropertyName passOnPropertyName() {
  static const wchar_t kPrefix[] = L"strokelink.passOn.";
  PropertyName name{};
  int at = 0;
  for (const wchar_t* c = kPrefix; *c != L'\0'; ++c) name.text[at++] = *c;
  const auto address = reinterpret_cast<std::uintptr_t>(&keyWindowProc);
  for (int shift = static_cast<int>(sizeof address * 8) - 4; shift >= 0; shift -= 4) {
    name.text[at++] = L"0123456789abcdef"[(address >> shift) & 0xF];
  }
  return name;
}

WNDPROC passOnProcedure(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropW(window, passOnPropertyName().text));
}

// The procedure this copy passes on to, taken back from the window; null
// when it does not pass on there.
WNDPROC takePassOn(HWND window) {
  return reinterpret_cast<WNDPROC>(RemovePropW(window, passOnPropertyName().text));
}

// Leaves this copy's procedure in the chain for good, passing on to
// previous. Its code must then stay loaded as long as the process.
void stayAsPassOn(HWND window, WNDPROC previous) {
  if (!SetPropW(window, passOnPropertyName().text, reinterpret_cast<HANDLE>(previous))) {
    // Nowhere to keep it: rather cut the other subclass out than have it
    // and this procedure call each other for ever.
    replaceWindowProc(window, previous);
    return;
  }
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&keyWindowProc)), &self);
}

// The window's own procedure when the registrations no longer know it: the
// one this copy passes on to where it stayed in the chain; else the window
// was unhooked while this message was on its way, and its procedure is its
// own again, unless a registration has hooked it anew meanwhile, which then
// knows it. Asked a few times over while hooks come and go.
WNDPROC ownProcedure(HWND window) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (WNDPROC kept = passOnProcedure(window)) return kept;
    const WNDPROC now = currentProcedure(window);
    if (now != keyWindowProc) return now;
    if (void* own = registrationOfWindow(idOf(window)).data) return reinterpret_cast<WNDPROC>(own);
  }
  return nullptr;
}

LRESULT passOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool unicode = IsWindowUnicode(window) != 0;
  if (previous == nullptr) previous = ownProcedure(window);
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
  const HWND window = windowOf(id);
  // Still in the chain, passing on: it takes its place back.
  WNDPROC previous = takePassOn(window);
  // Null: no window (destroyed since AWT reported it), or not one this
  // process may subclass; nothing was installed.
  if (previous == nullptr) previous = replaceWindowProc(window, keyWindowProc);
  *data = reinterpret_cast<void*>(previous);
  return previous != nullptr;
}

void unhookWindow(NativeWindowId id, void* data) {
  const HWND window = windowOf(id);
  const auto previous = reinterpret_cast<WNDPROC>(data);
  if (currentProcedure(window) == keyWindowProc) {
    replaceWindowProc(window, previous);
  } else {
    stayAsPassOn(window, previous);
  }
}

LRESULT CALLBACK keyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowRegistration hooked = registrationOfWindow(idOf(window));
  auto previous = reinterpret_cast<WNDPROC>(hooked.data);
  if (message == WM_NCDESTROY) {
    // The window's last message: it is given back before it goes (where
    // nothing was put on top), and the registrations never touch it again.
    if (void* original = forgetDestroyedWindow(idOf(window))) {
      previous = reinterpret_cast<WNDPROC>(original);
      if (currentProcedure(window) == keyWindowProc) replaceWindowProc(window, previous);
    }
    if (WNDPROC kept = takePassOn(window)) previous = kept;
    return passOn(previous, window, message, wParam, lParam);
  }
  if (hooked.keysFromWindow) {
    const KeyTarget target{hooked.id, nullptr, nullptr};
    // Key messages are consumed: the component never sees them.
    if (reportKeyMessage(target, message, wParam, lParam)) return 0;
    if (message == WM_KILLFOCUS) releaseHeldKeys(nullptr, hooked.id, attachToSavedVm);
  }
  return passOn(previous, window, message, wParam, lParam);
}
