/*
 * Keeps the registration slots in one calloc'd array that doubles when full, guarded by tableLock,
 * which TableGuard holds for callers of the lookups. Serials come from a counter, so an older
 * registration sorts first and a reused slot is told apart from the one it replaced. Lookups by
 * window scan every slot for the lowest serial, while the event paths go through the window index
 * that reindexWindow refreshes. firstSlotOfComponent copies components and serials out under the
 * lock and compares them afterwards, so IsSameObject never runs with the table lock held.
 */
#include "registration_table.h"

#include <cstdlib>

#include "mutex.h"
#include "window_index.h"

namespace {

constexpr int kFirstSlots = 16;
constexpr int kMostSlots = 1 << 24;

Mutex tableLock;
// Null and empty at load, like the rest of the library's state.
Registration* table = nullptr;
int slots = 0;
RegistrationSerial lastSerial = 0;

bool grow() {
  // Sixteen million registrations are beyond any application's memory.
  if (slots < 0 || slots >= kMostSlots) return false;
  // Doubling from 16: the fifth growth makes 256 slots, and kMostSlots stops growth long before
  // slots * 2 could overflow an int.
  const int grown = slots == 0 ? kFirstSlots : slots * 2;
  // Zeroed memory is a table of free slots.
  auto* larger =
      static_cast<Registration*>(std::calloc(static_cast<unsigned>(grown), sizeof(Registration)));
  if (larger == nullptr) return false;
  // Old entries are copied across in place, so slot numbers held in RegistrationIds stay valid;
  // the new tail stays zeroed, and therefore free.
  for (int slot = 0; slot < slots; ++slot) larger[slot] = table[slot];
  std::free(table);
  table = larger;
  slots = grown;
  return true;
}

bool earlier(const Registration& candidate, int best) {
  return best < 0 || candidate.serial < table[best].serial;
}

}  // namespace

TableGuard::TableGuard() : guard_(tableLock) {}
int slotCount() { return slots; }
Registration& registrationAt(int slot) { return table[slot]; }

Registration* registrationFor(RegistrationId id) {
  // Serial 0 is never issued, because nextRegistrationSerial pre-increments from 0, so an id with
  // serial 0 matches nothing, not even a zeroed free slot.
  if (id.slot < 0 || id.slot >= slots || id.serial == 0) return nullptr;
  Registration& registration = table[id.slot];
  if (registration.component == nullptr || registration.serial != id.serial) return nullptr;
  return &registration;
}

int claimFreeSlot() {
  for (int slot = 0; slot < slots; ++slot) {
    if (table[slot].component == nullptr) return slot;
  }
  const int first = slots;
  // Returns the old count: after growth, that index is the first of the new, zeroed slots.
  return grow() ? first : -1;
}

int firstSlotOfWindow(NativeWindowId window, bool hookedOnly) {
  if (window == 0) return -1;
  int best = -1;
  for (int slot = 0; slot < slots; ++slot) {
    const Registration& registration = table[slot];
    if (registration.component != nullptr && registration.window == window &&
        (registration.windowHooked || !hookedOnly) && earlier(registration, best)) {
      best = slot;
    }
  }
  return best;
}

void reindexWindow(NativeWindowId window) {
  if (window != 0) indexWindow(window, firstSlotOfWindow(window, true));
}

int slotReportingWindow(NativeWindowId window) { return indexedSlotOfWindow(window); }

RegistrationSerial nextRegistrationSerial() { return ++lastSerial; }

int firstSlotOfComponent(JNIEnv* env, jobject component) {
  if (component == nullptr) return -1;
  struct Candidate {
    jweak component;
    RegistrationSerial serial;
  };
  Candidate* candidates;
  int count;
  {
    TableGuard guard;
    count = slots;
    candidates = static_cast<Candidate*>(std::calloc(count > 0 ? count : 1, sizeof(Candidate)));
    if (candidates == nullptr) return -1;
    for (int slot = 0; slot < count; ++slot) {
      candidates[slot] = {table[slot].component, table[slot].serial};
    }
  }
  // Compared without the lock: IsSameObject may wait for the collector.
  int best = -1;
  for (int slot = 0; slot < count; ++slot) {
    const Candidate& candidate = candidates[slot];
    if (candidate.component == nullptr || !env->IsSameObject(candidate.component, component)) {
      continue;
    }
    if (best < 0 || candidate.serial < candidates[best].serial) best = slot;
  }
  std::free(candidates);
  return best;
}
