#include "keymap_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// clang-format off
#include "xkb_headers.h"
#define KeyCode XKeyCode
#include <X11/Xlibint.h>
#include <X11/extensions/XKBproto.h>
#undef KeyCode
// clang-format on

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The count of a display, shared by every copy of the library in the
// process (one per class loader): it hangs on the display as Xlib's
// per-display extension data, under a number no extension uses, and lives
// as long as the display. One copy at a time owns the converter that counts;
// every copy reads the count. The number names this layout.
struct SharedCount {
  std::atomic<unsigned> changes;
  int xkbEventBase;
  WireToEvent previous;  // the converter the owner's calls
  WireToEvent owner;     // the owner's converter; null when no copy counts
};
constexpr int kSharedCountNumber = 0x534c4b31;  // "SLK1"

static_assert(std::atomic<unsigned>::is_always_lock_free);

// The displays whose converter this copy owns; the AWT has one display, a
// few are room enough. Callers hold the AWT's lock, which keeps Xlib from
// reading (and the converter from running) meanwhile; the library's own
// lock keeps two of its callers apart where an AWT's lock does not (the
// tests' stand-ins), as do the atomics the converter reads.
constexpr int kMaxDisplays = 4;
struct Owned {
  std::atomic<Display*> display;
  std::atomic<SharedCount*> count;
};
Owned owned[kMaxDisplays];
pthread_mutex_t watchLock = PTHREAD_MUTEX_INITIALIZER;

class WatchGuard {
 public:
  WatchGuard() { pthread_mutex_lock(&watchLock); }
  ~WatchGuard() { pthread_mutex_unlock(&watchLock); }
  WatchGuard(const WatchGuard&) = delete;
  WatchGuard& operator=(const WatchGuard&) = delete;
};

// The count of the display the map was last read from.
std::atomic<SharedCount*> current;

Bool countKeymapChange(Display* display, XEvent* event, xEvent* wire) {
  for (const Owned& entry : owned) {
    if (entry.display.load(std::memory_order_acquire) != display) continue;
    SharedCount& count = *entry.count.load(std::memory_order_relaxed);
    const auto xkbType = reinterpret_cast<const xkbAnyEvent*>(wire)->xkbType;
    if (xkbType == XkbNewKeyboardNotify || xkbType == XkbNamesNotify) {
      count.changes.fetch_add(1, std::memory_order_release);
    }
    return count.previous(display, event, wire);
  }
  return False;
}

// With the AWT's lock. Null when memory runs out.
SharedCount* sharedCountOf(Display* display) {
  XEDataObject object;
  object.display = display;
  XExtData** list = XEHeadOfExtensionList(object);
  if (XExtData* data = XFindOnExtensionList(list, kSharedCountNumber)) {
    return reinterpret_cast<SharedCount*>(data->private_data);
  }
  // Allocated as Xlib allocates, so that Xlib frees both when the display
  // closes (no free_private: no code of a copy that may be gone by then).
  auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  void* memory = std::calloc(1, sizeof(SharedCount));
  if (data == nullptr || memory == nullptr) {
    std::free(data);
    std::free(memory);
    return nullptr;
  }
  auto* count = new (memory) SharedCount{};
  data->number = kSharedCountNumber;
  data->private_data = reinterpret_cast<XPointer>(count);
  XAddToExtensionList(list, data);
  return count;
}

void takeOwnership(Display* display, int xkbEventBase, SharedCount& count) {
  Owned* entry = nullptr;
  for (Owned& candidate : owned) {
    if (candidate.display.load(std::memory_order_relaxed) == nullptr) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) return;
  count.xkbEventBase = xkbEventBase;
  count.previous = XESetWireToEvent(display, xkbEventBase, countKeymapChange);
  count.owner = countKeymapChange;
  entry->count.store(&count, std::memory_order_relaxed);
  entry->display.store(display, std::memory_order_release);
  // A new keyboard (another device, or keycodes loaded anew) and new key
  // names are what change a keycode's name; a changed key map alone does not.
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNewKeyboardNotify,
                        XkbNKN_KeycodesMask | XkbNKN_DeviceIDMask,
                        XkbNKN_KeycodesMask | XkbNKN_DeviceIDMask);
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNamesNotify, XkbKeyNamesMask | XkbKeyAliasesMask,
                        XkbKeyNamesMask | XkbKeyAliasesMask);
}

// Xlib would call the converter after this copy's code is gone: it stays.
void keepLibraryLoaded() {
  const WireToEvent converter = countKeymapChange;
  void* address = nullptr;
  static_assert(sizeof address == sizeof converter);
  std::memcpy(&address, &converter, sizeof address);
  Dl_info info{};
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // never closed
  }
}

}  // namespace

void watchKeymapChanges(Display* display, int xkbEventBase) {
  WatchGuard guard;
  SharedCount* count = sharedCountOf(display);
  if (count == nullptr) return;
  if (count->owner == nullptr) takeOwnership(display, xkbEventBase, *count);
  current.store(count, std::memory_order_release);
}

unsigned keymapChangesSeen() {
  const SharedCount* count = current.load(std::memory_order_acquire);
  return count != nullptr ? count->changes.load(std::memory_order_acquire) : 0;
}

void stopWatchingKeymapChanges() {
  WatchGuard guard;
  for (Owned& entry : owned) {
    Display* display = entry.display.load(std::memory_order_relaxed);
    if (display == nullptr) continue;
    SharedCount& count = *entry.count.load(std::memory_order_relaxed);
    const int base = count.xkbEventBase;
    const WireToEvent front = XESetWireToEvent(display, base, count.previous);
    if (front != countKeymapChange) {
      // Another converter came in front of this copy's and calls it: it
      // cannot be taken out of the chain.
      XESetWireToEvent(display, base, front);
      keepLibraryLoaded();
      continue;
    }
    count.owner = nullptr;
    // Nobody counts until another copy reads its map again, which the
    // count moved makes it do before its next key.
    count.changes.fetch_add(1, std::memory_order_release);
    entry.display.store(nullptr, std::memory_order_relaxed);
    entry.count.store(nullptr, std::memory_order_relaxed);
  }
}
