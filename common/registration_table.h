// The registrations: a fixed table of 100 slots, one per registration of a
// component, searched linearly from slot 0 (first match wins). A slot holds
// only weak references to the component and its handler: the component
// keeps its handler (through the AWT hook), so the library keeps neither
// reachable, and a slot whose component is gone can be taken again.
//
// Every read and write happens with the table lock held (TableGuard); no JNI
// call that may run Java is made while it is held.
#pragma once

#include <jni.h>

#include <cstdint>

#include "handler_notification.h"
#include "java_contract.h"
#include "key_set.h"
#include "key_stream.h"  // the platform's, found through the include path
#include "mutex.h"

inline constexpr int kRegistrationSlots = 100;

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
Registration& registrationAt(int slot);
// The slot's registration if it is still the one id names, else null.
Registration* registrationFor(RegistrationId id);
// The first free slot, or -1.
int firstFreeSlot();
// The first slot attached to the window, or -1; hooked only: those that
// hooked it.
int firstSlotOfWindow(NativeWindowId window, bool hookedOnly);
RegistrationSerial nextRegistrationSerial();

// The first slot whose component is this one, or -1. Takes the lock.
int firstSlotOfComponent(JNIEnv* env, jobject component);
