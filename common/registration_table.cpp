#include "registration_table.h"

#include "mutex.h"

namespace {

Mutex tableLock;
// Zero at load, like the rest of the library's state.
Registration table[kRegistrationSlots] = {};
RegistrationSerial lastSerial = 0;

}  // namespace

TableGuard::TableGuard() : guard_(tableLock) {}
Registration& registrationAt(int slot) { return table[slot]; }

Registration* registrationFor(RegistrationId id) {
  if (id.slot < 0 || id.slot >= kRegistrationSlots || id.serial == 0) return nullptr;
  Registration& registration = table[id.slot];
  if (registration.component == nullptr || registration.serial != id.serial) return nullptr;
  return &registration;
}

int firstFreeSlot() {
  for (int slot = 0; slot < kRegistrationSlots; ++slot) {
    if (table[slot].component == nullptr) return slot;
  }
  return -1;
}

int firstSlotOfWindow(NativeWindowId window, bool hookedOnly) {
  if (window == 0) return -1;
  for (int slot = 0; slot < kRegistrationSlots; ++slot) {
    const Registration& registration = table[slot];
    if (registration.component != nullptr && registration.window == window &&
        (registration.windowHooked || !hookedOnly)) {
      return slot;
    }
  }
  return -1;
}

RegistrationSerial nextRegistrationSerial() { return ++lastSerial; }

int firstSlotOfComponent(JNIEnv* env, jobject component) {
  if (component == nullptr) return -1;
  jweak components[kRegistrationSlots];
  {
    TableGuard guard;
    for (int slot = 0; slot < kRegistrationSlots; ++slot) components[slot] = table[slot].component;
  }
  // Compared without the lock: IsSameObject may wait for the collector. The
  // caller holds the registration lock, so no slot changes its component.
  for (int slot = 0; slot < kRegistrationSlots; ++slot) {
    if (components[slot] != nullptr && env->IsSameObject(components[slot], component)) return slot;
  }
  return -1;
}
