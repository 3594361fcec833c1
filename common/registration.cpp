#include "registration.h"

#include "awt_hook.h"
#include "deliveries_in_progress.h"
#include "key_delivery.h"
#include "mutex.h"
#include "platform.h"
#include "saved_vm.h"

namespace {

// Serialises registration, unregistration and the window changes with one
// another; each changes a slot, its native window and its references
// together. Taken before the table lock and never while Java runs. A window
// change takes it inside the platform's window lock (JAWT's, which is the
// AWT's own lock), never the other way round: the AWT's event thread holds
// that lock when a handler unregisters from inside its call.
Mutex registrationLock;

// What a freed slot held; the caller lets it go with no lock held.
struct Freed {
  RegistrationSerial serial;
  jweak component;
  jobject handler;
  bool handlerIsGlobal;
  jweak hook;
};

// With the table lock held: the slot forgets its window, unhooking it when
// no other registration of the window keeps it hooked.
void detachWindow(Registration& registration) {
  const NativeWindowId window = registration.window;
  const bool hooked = registration.windowHooked;
  registration.window = 0;
  registration.windowHooked = false;
  reindexWindow(window);
  if (hooked && slotReportingWindow(window) < 0) unhookWindow(window, registration.windowData);
  registration.windowData = nullptr;
  registration.keys = KeySource::kNone;
  keyStreamLostWindow(registration.stream, registration.releasedEarly);
}

// Frees the slot; its window is unhooked unless it went with the component.
Freed freeSlot(int slot, bool windowGone) {
  TableGuard guard;
  Registration& registration = registrationAt(slot);
  if (windowGone) registration.windowHooked = false;
  detachWindow(registration);
  const Freed freed{registration.serial, registration.component, registration.handler,
                    registration.handlerIsGlobal, registration.hook};
  registration = Registration{};
  return freed;
}

void letGo(JNIEnv* env, const Freed& freed) {
  if (freed.handler != nullptr) {
    if (freed.handlerIsGlobal) {
      env->DeleteGlobalRef(freed.handler);
    } else {
      env->DeleteWeakGlobalRef(freed.handler);
    }
  }
  if (freed.hook != nullptr) env->DeleteWeakGlobalRef(freed.hook);
  if (freed.component != nullptr) env->DeleteWeakGlobalRef(freed.component);
}

// Slots whose component was collected are free again. Their windows went
// with their components, so nothing is unhooked. With the registration lock.
void reclaimCollectedSlots(JNIEnv* env) {
  for (int slot = 0;; ++slot) {
    jweak component;
    {
      TableGuard guard;
      if (slot >= slotCount()) return;
      component = registrationAt(slot).component;
    }
    if (component == nullptr || !env->IsSameObject(component, nullptr)) continue;
    letGo(env, freeSlot(slot, true));
  }
}

struct Attaching {
  RegistrationId id;
  bool isComponent;  // the window is the component's own, not an ancestor's
  bool viaHook;      // the AWT hook reports the component's keys
  bool attached;
};

void attachWhileLocked(const NativeWindow& window, void* context) {
  auto& attaching = *static_cast<Attaching*>(context);
  MutexGuard entry(registrationLock);
  TableGuard guard;
  Registration* registration = registrationFor(attaching.id);
  if (registration == nullptr) return;
  if (registration->window == window.id && registration->keys != KeySource::kNone) {
    attaching.attached = true;
    return;
  }
  detachWindow(*registration);
  // Hooked only where the window's own key events report the keys. Where
  // the AWT's do, the AWT hook also reports the focus loss and the window's
  // going: hooking the window would serve nothing.
  const bool hook =
      attaching.isComponent && window.hookable && (window.keysFromWindow || !attaching.viaHook);
  if (hook) {
    const int sharer = slotReportingWindow(window.id);
    void* data = sharer >= 0 ? registrationAt(sharer).windowData : nullptr;
    if (sharer < 0 && !hookWindow(window.id, &data)) {
      if (!attaching.viaHook) return;
    } else {
      registration->windowHooked = true;
      registration->windowData = data;
    }
  }
  registration->window = window.id;
  reindexWindow(window.id);
  registration->keys = registration->windowHooked ? KeySource::kWindow
                       : attaching.viaHook        ? KeySource::kAwtEvents
                                                  : KeySource::kNone;
  attaching.attached = registration->keys != KeySource::kNone;
}

// Without the registration lock: the platform's window lock comes first.
bool attach(JNIEnv* env, RegistrationId id, jobject heavyweight, bool isComponent, bool viaHook) {
  Attaching attaching{id, isComponent, viaHook, false};
  if (!withNativeWindow(env, heavyweight, attachWhileLocked, &attaching)) return false;
  if (attaching.attached) onRegistered();
  return attaching.attached;
}

// The registration made in a free slot; serial 0 when the references or the
// table's growth could not be had.
RegistrationId claimSlot(JNIEnv* env, jobject component, jobject handler) {
  jweak weakComponent = env->NewWeakGlobalRef(component);
  if (weakComponent == nullptr) return {-1, 0};
  jobject weakHandler = handler != nullptr ? env->NewWeakGlobalRef(handler) : nullptr;
  TableGuard guard;
  const int slot = claimFreeSlot();
  if (slot < 0 || (handler != nullptr && weakHandler == nullptr)) {
    // Deleting a weak reference runs no Java: allowed under the lock.
    if (weakHandler != nullptr) env->DeleteWeakGlobalRef(weakHandler);
    env->DeleteWeakGlobalRef(weakComponent);
    return {-1, 0};
  }
  Registration& registration = registrationAt(slot);
  registration = Registration{};
  registration.component = weakComponent;
  registration.handler = weakHandler;
  registration.serial = nextRegistrationSerial();
  return {slot, registration.serial};
}

// Without the hook nothing keeps the handler: the slot holds it globally.
bool holdHandlerGlobally(JNIEnv* env, RegistrationId id, jobject handler) {
  jobject global = handler != nullptr ? env->NewGlobalRef(handler) : nullptr;
  if (handler != nullptr && global == nullptr) return false;
  jobject weak;
  {
    TableGuard guard;
    Registration* registration = registrationFor(id);
    if (registration == nullptr) {
      if (global != nullptr) env->DeleteGlobalRef(global);
      return false;
    }
    weak = registration->handler;
    registration->handler = global;
    registration->handlerIsGlobal = true;
  }
  if (weak != nullptr) env->DeleteWeakGlobalRef(weak);
  return true;
}

// False when the registration ended meanwhile (unregistered on another
// thread): the hook is then the caller's to remove.
bool keepHook(JNIEnv* env, RegistrationId id, jobject hook) {
  jweak weak = env->NewWeakGlobalRef(hook);
  {
    TableGuard guard;
    Registration* registration = registrationFor(id);
    if (registration != nullptr && weak != nullptr) {
      registration->hook = weak;
      return true;
    }
  }
  if (weak != nullptr) env->DeleteWeakGlobalRef(weak);
  return false;
}

void freeAndLetGo(JNIEnv* env, RegistrationId id) {
  Freed freed{};
  {
    MutexGuard entry(registrationLock);
    {
      TableGuard guard;
      if (registrationFor(id) == nullptr) return;
    }
    freed = freeSlot(id.slot, false);
  }
  letGo(env, freed);
}

}  // namespace

void registerComponent(JNIEnv* env, jobject component, jobject handler) {
  JavaVM* vm = nullptr;
  if (component == nullptr || env->GetJavaVM(&vm) != JNI_OK) return;
  saveVm(vm);
  const ComponentKind kind = componentKindOf(env, component);
  if (kind == ComponentKind::kNotAComponent) return;
  RegistrationId claimed;
  {
    MutexGuard entry(registrationLock);
    reclaimCollectedSlots(env);
    claimed = claimSlot(env, component, handler);
  }
  if (claimed.serial == 0) return;
  // The hook reports the component's windows through onHookWindowChanged,
  // from here on and from whatever thread shows or disposes it.
  if (jobject hook = installAwtHook(env, component, handler, claimed)) {
    if (!keepHook(env, claimed, hook)) removeAwtHook(env, hook);
    env->DeleteLocalRef(hook);
    return;
  }
  // No hook: the component's window of now, hooked, or nothing.
  bool registered = false;
  if (kind == ComponentKind::kHeavyweight) {
    bool held;
    {
      MutexGuard entry(registrationLock);
      held = holdHandlerGlobally(env, claimed, handler);
    }
    registered = held && attach(env, claimed, component, true, false);
  }
  if (!registered) freeAndLetGo(env, claimed);
}

void unregisterComponent(JNIEnv* env, jobject component) {
  Freed freed{};
  {
    MutexGuard entry(registrationLock);
    const int slot = firstSlotOfComponent(env, component);
    if (slot < 0) return;
    freed = freeSlot(slot, false);
  }
  // The handler stays valid until the calls of it under way have returned;
  // then the hook, and with it the handler, is let go.
  awaitDeliveries(freed.serial);
  if (freed.hook != nullptr) {
    jobject hook = env->NewLocalRef(freed.hook);
    if (hook != nullptr) {
      removeAwtHook(env, hook);
      env->DeleteLocalRef(hook);
    }
  }
  letGo(env, freed);
}

void JNICALL onHookWindowChanged(JNIEnv* env, jclass /*hookClass*/, jint slot, jlong serial,
                                 jobject heavyweight, jboolean isComponent) {
  const RegistrationId id{slot, static_cast<RegistrationSerial>(serial)};
  if (heavyweight != nullptr) {
    attach(env, id, heavyweight, isComponent != JNI_FALSE, true);
    return;
  }
  // No window, so no key can come up here any more; the hook has the held
  // keys released on the event dispatch thread.
  MutexGuard entry(registrationLock);
  TableGuard guard;
  if (Registration* registration = registrationFor(id)) detachWindow(*registration);
}

void JNICALL onHookFocusLost(JNIEnv* env, jclass /*hookClass*/, jint slot, jlong serial) {
  releaseHeldKeys(env, {slot, static_cast<RegistrationSerial>(serial)});
}

void JNICALL onHookKeyEvent(JNIEnv* env, jclass /*hookClass*/, jint slot, jlong serial, jint id,
                            jobject keyEvent) {
  const RegistrationId registration{slot, static_cast<RegistrationSerial>(serial)};
  NativeWindowId window = 0;
  {
    TableGuard guard;
    const Registration* found = registrationFor(registration);
    if (found == nullptr || found->keys != KeySource::kAwtEvents) return;
    window = found->window;
  }
  onAwtKeyEvent(env, registration, window, id, keyEvent);
}
