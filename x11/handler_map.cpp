/*
 * Keeps the X11 registrations in a fixed table whose entries are keyed by widget or by window,
 * each holding a handler, its cached methods and a serial. The add, get, remove and has functions
 * do not lock, so their callers hold HandlerMapLock; the pin functions and rememberHandlerMethods
 * take the lock themselves. Pinning takes a local reference and begins a delivery in one hold of
 * the lock, so the handler stays callable after an unregistration on another thread.
 */
#include "handler_map.h"

#include <pthread.h>

#include "common/deliveries_in_progress.h"

namespace {

struct HandlerMapEntry {
  // Exactly one of the two is set in an entry in use; neither in a free one.
  Widget widget;
  Window window;
  HandlerRef handler;
  HandlerMethods methods;  // once the registration's first event looked them up
  // Set from lastRegistration at each add, so a reused slot gets a new serial; a free entry has 0.
  RegistrationSerial registration;
};

// Zero at load; a static initializer keeps the mutex free of a constructor.
HandlerMapEntry handlerMap[kHandlerMapSize];
pthread_mutex_t handlerMapMutex = PTHREAD_MUTEX_INITIALIZER;
// Pre-incremented before use, so the first serial is 1 and 0 can mean none, as clear returns for a
// missing entry.
RegistrationSerial lastRegistration = 0;

bool isFree(const HandlerMapEntry& entry) { return entry.widget == nullptr && entry.window == 0; }

HandlerMapEntry* findWidget(Widget widget) {
  if (widget == nullptr) return nullptr;
  for (HandlerMapEntry& entry : handlerMap) {
    if (entry.widget == widget) return &entry;
  }
  return nullptr;
}

HandlerMapEntry* findWindow(Window window) {
  if (window == 0) return nullptr;
  for (HandlerMapEntry& entry : handlerMap) {
    if (entry.window == window) return &entry;
  }
  return nullptr;
}

// Takes the first free slot from index 0. keyKnown, found by the caller before the add, only picks
// kAnotherForKey over kFirstForKey. With all kHandlerMapSize slots in use, the result is kNothing
// and no serial is spent.
Added add(HandlerMapEntry added, bool keyKnown) {
  for (HandlerMapEntry& entry : handlerMap) {
    if (isFree(entry)) {
      added.registration = ++lastRegistration;
      entry = added;
      return keyKnown ? Added::kAnotherForKey : Added::kFirstForKey;
    }
  }
  return Added::kNothing;
}

// The serial is read before the entry is zeroed, so the caller can still match deliveries of that
// registration.
RegistrationSerial clear(HandlerMapEntry* entry) {
  if (entry == nullptr) return 0;
  const RegistrationSerial registration = entry->registration;
  *entry = {};
  return registration;
}

// A null handler or a refused beginDelivery gives an empty pin. If NewLocalRef fails, the delivery
// just begun is ended so it is not left recorded as under way.
PinnedHandler pin(JNIEnv* env, const HandlerMapEntry* entry) {
  if (entry == nullptr || entry->handler == nullptr) return {};
  const DeliveryToken delivery = beginDelivery(entry->registration);
  if (delivery == kNoDelivery) return {};
  PinnedHandler pinned{env->NewLocalRef(entry->handler), entry->registration, entry->methods,
                       delivery};
  if (pinned.local == nullptr) {
    endDelivery(delivery);
    return {};
  }
  return pinned;
}

}  // namespace

HandlerMapLock::HandlerMapLock() { pthread_mutex_lock(&handlerMapMutex); }
HandlerMapLock::~HandlerMapLock() { pthread_mutex_unlock(&handlerMapMutex); }

Added addHandlerForWidget(Widget widget, HandlerRef handler) {
  return add({widget, 0, handler, {}, 0}, findWidget(widget) != nullptr);
}

HandlerRef getHandlerForWidget(JNIEnv* /*env*/, Widget widget) {
  const HandlerMapEntry* entry = findWidget(widget);
  return entry != nullptr ? entry->handler : nullptr;
}

RegistrationSerial removeHandlerForWidget(Widget widget) { return clear(findWidget(widget)); }

Added addHandlerForWindow(Window window, HandlerRef handler) {
  return add({nullptr, window, handler, {}, 0}, findWindow(window) != nullptr);
}

HandlerRef getHandlerForWindow(Window window) {
  const HandlerMapEntry* entry = findWindow(window);
  return entry != nullptr ? entry->handler : nullptr;
}

RegistrationSerial removeHandlerForWindow(Window window) { return clear(findWindow(window)); }

bool hasHandlerForWindow(Window window) { return findWindow(window) != nullptr; }

PinnedHandler pinHandlerForWidget(JNIEnv* env, Widget widget) {
  HandlerMapLock lock;
  return pin(env, findWidget(widget));
}

PinnedHandler pinHandlerForWindow(JNIEnv* env, Window window) {
  HandlerMapLock lock;
  return pin(env, findWindow(window));
}

void rememberHandlerMethods(RegistrationSerial registration, const HandlerMethods& methods) {
  HandlerMapLock lock;
  // Matches by serial rather than by key: once the registration is removed, even if a later one
  // reuses its slot, the serials differ and nothing is stored.
  for (HandlerMapEntry& entry : handlerMap) {
    if (!isFree(entry) && entry.registration == registration) {
      entry.methods = methods;
      return;
    }
  }
}
