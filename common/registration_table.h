// The registrations: a table of slots, one per registration of a component,
// that grows at registration when every slot is taken, so that the number of
// live registrations has no limit but memory. A slot holds only weak
// references to the component and its handler: the component keeps its
// handler (through the AWT hook), so the library keeps neither reachable,
// and a slot whose component is gone can be taken again. Where several
// registrations match, the earliest made (the lowest serial) wins.
//
// Every read and write happens with the table lock held (TableGuard); no JNI
// call that may run Java is made while it is held, and nothing is allocated
// but when a registration claims a slot.
#pragma once

#include <jni.h>

#include <cstdint>

#include "handler_notification.h"
#include "java_contract.h"
#include "key_set.h"
#include "key_stream.h"  // the platform's, found through the include path
#include "mutex.h"

// A native window as the core carries it: an HWND, an Xt widget or an X
// window, whichever the platform attached.
using NativeWindowId = jlong;

// java.awt.event.KeyEvent's event ids.
inline constexpr jint kAwtKeyPressed = 401;
inline constexpr jint kAwtKeyReleased = 402;

enum class KeySource : std::uint8_t {
  kNone,       // not reporting (no window yet, or no way to hear its keys)
  kAwtEvents,  // the AWT's key events of the component
  kWindow,     // the hooked native window's own key events
};

struct Registration {
  jweak component;  // null marks a free slot
  jobject handler;  // weak while the AWT hook keeps the handler, else global
  bool handlerIsGlobal;
  jweak hook;  // the AWT hook attached to the component, or null
  RegistrationSerial serial;
  HandlerMethods methods;  // looked up at the registration's first event
  NativeWindowId window;   // the window its keys come through; 0 when none
  bool windowHooked;       // window is hooked for this registration
  void* windowData;        // the platform's record of the hook
  KeySource keys;
  KeySet held;           // pressed as the handler saw it
  KeySet releasedEarly;  // released at a focus loss before the key came up
  KeyStream stream;      // the platform's memory of the registration's key events
};

// A registration as an event path names it: a slot and the serial of the
// registration that held it, so that a slot taken again is told apart.
struct RegistrationId {
  int slot;
  RegistrationSerial serial;  // 0: none
};

class TableGuard {
 public:
  TableGuard();

 private:
  MutexGuard guard_;
};

// With the TableGuard held:
int slotCount();
Registration& registrationAt(int slot);
// The slot's registration if it is still the one id names, else null.
Registration* registrationFor(RegistrationId id);
// A free slot, the table grown by one step when none is; -1 only when
// memory ran out.
int claimFreeSlot();
// The slot of the earliest registration attached to the window, or -1;
// hooked only: of those that hooked it. A scan: for registration paths.
int firstSlotOfWindow(NativeWindowId window, bool hookedOnly);
// Call after a registration's window or windowHooked changed, for the old
// and the new window: keeps the event paths' index of hooked windows.
void reindexWindow(NativeWindowId window);
// firstSlotOfWindow(window, true) in constant time, for the event paths.
int slotReportingWindow(NativeWindowId window);
RegistrationSerial nextRegistrationSerial();

// The slot of the component's earliest registration, or -1. Takes the lock;
// the caller holds the registration lock, so that no slot changes its
// component meanwhile.
int firstSlotOfComponent(JNIEnv* env, jobject component);
