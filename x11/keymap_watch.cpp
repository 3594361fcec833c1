#include "keymap_watch.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

// clang-format off
#include "xkb_headers.h"
#define KeyCode XKeyCode
#include <X11/Xlibint.h>
#include <X11/extensions/XKBproto.h>
#undef KeyCode
// clang-format on

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The AWT has one display connection; a few more are room enough.
constexpr int kMaxDisplays = 4;

// The converter each watched display had before the library's, which the
// library's calls. Entries are written under the AWT's lock; the converter
// runs while Xlib reads, which the same lock keeps from overlapping a write.
struct WatchedDisplay {
  std::atomic<Display*> display;
  std::atomic<WireToEvent> previous;
};
WatchedDisplay watched[kMaxDisplays];

std::atomic<unsigned> changes;

static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<Display*>::is_always_lock_free);

Bool countKeymapChange(Display* display, XEvent* event, xEvent* wire) {
  const auto xkbType = reinterpret_cast<const xkbAnyEvent*>(wire)->xkbType;
  if (xkbType == XkbNewKeyboardNotify || xkbType == XkbNamesNotify) {
    changes.fetch_add(1, std::memory_order_release);
  }
  for (const WatchedDisplay& entry : watched) {
    if (entry.display.load(std::memory_order_acquire) != display) continue;
    const WireToEvent previous = entry.previous.load(std::memory_order_relaxed);
    return previous != nullptr ? previous(display, event, wire) : False;
  }
  return False;
}

// Xlib keeps calling the converter as long as the display lives, also
// after the class loader that loaded this copy of the library is gone:
// the library's code stays in the process from now on.
void keepLibraryLoaded() {
  const WireToEvent converter = countKeymapChange;
  void* address = nullptr;
  static_assert(sizeof address == sizeof converter);
  std::memcpy(&address, &converter, sizeof address);
  Dl_info info{};
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    // The handle is never closed: that is the point.
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace

void watchKeymapChanges(Display* display, int xkbEventBase) {
  // Once per display: another copy of the library (another class loader)
  // may have put its converter in front of this one's since, and this one's
  // must not come twice in the chain. (A display is never closed by the AWT;
  // another one opened at a closed one's address would go unwatched.)
  int entry = -1;
  for (int i = 0; i < kMaxDisplays; ++i) {
    Display* watchedDisplay = watched[i].display.load(std::memory_order_relaxed);
    if (watchedDisplay == display) return;
    if (watchedDisplay == nullptr && entry < 0) entry = i;
  }
  if (entry < 0) return;
  keepLibraryLoaded();
  watched[entry].previous.store(XESetWireToEvent(display, xkbEventBase, countKeymapChange),
                                std::memory_order_relaxed);
  watched[entry].display.store(display, std::memory_order_release);
  // A new keyboard (another device, or keycodes loaded anew) and new key
  // names are what change a keycode's name; a changed key map alone does not.
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNewKeyboardNotify,
                        XkbNKN_KeycodesMask | XkbNKN_DeviceIDMask,
                        XkbNKN_KeycodesMask | XkbNKN_DeviceIDMask);
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNamesNotify, XkbKeyNamesMask | XkbKeyAliasesMask,
                        XkbKeyNamesMask | XkbKeyAliasesMask);
}

unsigned keymapChangesSeen() { return changes.load(std::memory_order_acquire); }
