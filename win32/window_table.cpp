/*
 * Keeps the registered windows in stateBlock.windowTable, a fixed array where an entry whose
 * window is null counts as free. One exclusive SRW lock, held for a WindowTableLock's lifetime,
 * guards the table; no function here takes it itself, so callers hold a WindowTableLock around
 * them. Each added entry gets a new registration serial, which lets rememberHandlerMethods ignore
 * methods looked up under an earlier registration.
 */
#include "window_table.h"

namespace {

// Statically initialised: the library runs no code of its own at load.
SRWLOCK tableLock = SRWLOCK_INIT;
// Pre-incremented on each add, so the first registration gets 1 and 0 stays free as
// removeWindowEntry's result for "no entry".
RegistrationSerial lastRegistration = 0;

WindowEntry* findEntry(HWND window) {
  // Free entries hold a null window, so a null lookup would otherwise match the first free entry.
  if (window == nullptr) return nullptr;
  for (WindowEntry& entry : stateBlock.windowTable) {
    if (entry.window == window) return &entry;
  }
  return nullptr;
}

WindowEntry* findFreeEntry() {
  for (WindowEntry& entry : stateBlock.windowTable) {
    if (entry.window == nullptr) return &entry;
  }
  return nullptr;
}

}  // namespace

WindowTableLock::WindowTableLock() { AcquireSRWLockExclusive(&tableLock); }
WindowTableLock::~WindowTableLock() { ReleaseSRWLockExclusive(&tableLock); }

bool addWindowEntry(HWND window, HandlerRef handler, WNDPROC previousProc) {
  WindowEntry* entry = findFreeEntry();
  if (entry == nullptr) return false;
  entry->window = window;
  entry->previousProc = previousProc;
  entry->handler = handler;
  entry->methods = {};
  entry->registration = ++lastRegistration;
  return true;
}

RegistrationSerial removeWindowEntry(HWND window) {
  WindowEntry* entry = findEntry(window);
  if (entry == nullptr) return 0;
  // Only the window is cleared: lookups match on it alone.
  entry->window = nullptr;
  return entry->registration;
}

HandlerRef getHandlerForWindow(HWND window) {
  const WindowEntry* entry = findEntry(window);
  return entry != nullptr ? entry->handler : nullptr;
}

WNDPROC getPreviousProcForWindow(HWND window) {
  const WindowEntry* entry = findEntry(window);
  return entry != nullptr ? entry->previousProc : nullptr;
}

bool hasFreeWindowEntry() { return findFreeEntry() != nullptr; }

void rememberHandlerMethods(HWND window, RegistrationSerial registration,
                            const HandlerMethods& methods) {
  WindowEntry* entry = findEntry(window);
  // Unless the registration changed since the methods were looked up.
  if (entry != nullptr && entry->registration == registration) entry->methods = methods;
}

const WindowEntry* findWindowEntry(HWND window) { return findEntry(window); }

PinnedHandler pinEntryHandler(JNIEnv* env, const WindowEntry* entry) {
  if (entry == nullptr || entry->handler == nullptr) return {};
  // The serial and methods are copied out with the reference, so the caller can pass the serial to
  // rememberHandlerMethods after releasing the lock.
  return {env->NewLocalRef(entry->handler), entry->registration, entry->methods};
}

PinnedHandler pinHandlerForWindow(JNIEnv* env, HWND window) {
  return pinEntryHandler(env, findEntry(window));
}
