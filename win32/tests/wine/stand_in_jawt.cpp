/*
 * Stands in for jawt.dll: JAWT_GetAWT hands out two functions, and the drawing surfaces they open
 * come from a fixed pool of slots, each owning its surface, info and Win32 info records. A
 * surface's Lock, GetDrawingSurfaceInfo, FreeDrawingSurfaceInfo and Unlock all work on the slot
 * found by the surface's address. Every call, including one that fails, is appended to a shared
 * log under one mutex. Per-kind counters rise on each success and fall on each free or unlock, so
 * a test can check the balance. The test program sets the resolver and the failure point through
 * the exported functions.
 */
#include "stand_in_jawt.h"

#include <mutex>

namespace {

// Slots open at once; with all of them in use getDrawingSurface returns null.
constexpr int kSurfaceSlots = 8;

// The info record's platformInfo points at the same slot's win32Info, so both stay valid until the
// surface is freed.
struct SurfaceSlot {
  bool inUse;
  JAWT_DrawingSurface surface;
  JAWT_DrawingSurfaceInfo info;
  JAWT_Win32DrawingSurfaceInfo win32Info;
};

// Guards all state below except the thread-local counter.
std::mutex mutex;
// One failure point at a time, kept until standInJawtFailAt sets another.
JawtFailure failure = JawtFailure::kNone;
ComponentResolver resolveComponent = nullptr;
JawtLog callLog;
SurfaceSlot slots[kSurfaceSlots];
// Raised only on success, yet FreeDrawingSurfaceInfo and Unlock lower theirs on every call, so an
// unbalanced call shows as a nonzero or negative count.
int surfacesHeld;
int locksHeld;
int infosHeld;
// Per thread, so it is read and written without the mutex.
thread_local int locksHeldByThisThread;

// count keeps rising past the capacity, so a reader can tell calls were dropped: after 70 calls
// count is 70 and only the first 64 are stored.
void record(JawtCall call) {
  if (callLog.count < kJawtLogCapacity) callLog.calls[callLog.count] = call;
  ++callLog.count;
}

// A freed slot is skipped, so a surface that was already freed is unknown here and its Lock fails.
SurfaceSlot* slotOf(JAWT_DrawingSurface* surface) {
  for (SurfaceSlot& slot : slots) {
    if (slot.inUse && &slot.surface == surface) return &slot;
  }
  return nullptr;
}

// The call is logged before the failure check, so a failed Lock still appears in the log; a
// failure counts no lock.
jint JNICALL lockSurface(JAWT_DrawingSurface* surface) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kLock);
  if (failure == JawtFailure::kLock || slotOf(surface) == nullptr) return JAWT_LOCK_ERROR;
  ++locksHeld;
  ++locksHeldByThisThread;
  return 0;
}

JAWT_DrawingSurfaceInfo* JNICALL getDrawingSurfaceInfo(JAWT_DrawingSurface* surface) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kGetDrawingSurfaceInfo);
  SurfaceSlot* slot = slotOf(surface);
  // Fails for an unknown surface as well as for the chosen failure point.
  if (failure == JawtFailure::kGetDrawingSurfaceInfo || slot == nullptr) return nullptr;
  const TestComponent* component =
      resolveComponent != nullptr ? resolveComponent(surface->target) : nullptr;
  // Both records are reset on every call, so nothing from a slot's earlier use is left behind.
  slot->win32Info = {};
  // kNoWindow still hands out a counted record, only with a null window; a missing resolver or an
  // unresolved component gives the same result.
  slot->win32Info.hwnd =
      failure == JawtFailure::kNoWindow || component == nullptr ? nullptr : component->window;
  slot->info = {};
  slot->info.platformInfo = &slot->win32Info;
  slot->info.ds = surface;
  ++infosHeld;
  return &slot->info;
}

void JNICALL freeDrawingSurfaceInfo(JAWT_DrawingSurfaceInfo* /*info*/) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kFreeDrawingSurfaceInfo);
  --infosHeld;
}

void JNICALL unlockSurface(JAWT_DrawingSurface* /*surface*/) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kUnlock);
  --locksHeld;
  --locksHeldByThisThread;
}

// Takes the first free slot; a null target or a full pool yields null, and the call is logged
// either way.
JAWT_DrawingSurface* JNICALL getDrawingSurface(JNIEnv* env, jobject target) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kGetDrawingSurface);
  if (failure == JawtFailure::kGetDrawingSurface || target == nullptr) return nullptr;
  for (SurfaceSlot& slot : slots) {
    if (slot.inUse) continue;
    slot.inUse = true;
    slot.surface = {};
    slot.surface.env = env;
    slot.surface.target = target;
    slot.surface.Lock = lockSurface;
    slot.surface.GetDrawingSurfaceInfo = getDrawingSurfaceInfo;
    slot.surface.FreeDrawingSurfaceInfo = freeDrawingSurfaceInfo;
    slot.surface.Unlock = unlockSurface;
    ++surfacesHeld;
    return &slot.surface;
  }
  return nullptr;
}

// Only a surface in use is released; a surface that was already freed or is unknown leaves the
// count unchanged.
void JNICALL freeDrawingSurface(JAWT_DrawingSurface* surface) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kFreeDrawingSurface);
  if (SurfaceSlot* slot = slotOf(surface)) {
    slot->inUse = false;
    --surfacesHeld;
  }
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL JAWT_GetAWT(JNIEnv* /*env*/, JAWT* awt) {
  std::lock_guard<std::mutex> guard(mutex);
  record(JawtCall::kGetAwt);
  // Kept before the failure check, so even a failing call reports the version it asked for.
  callLog.lastRequestedVersion = awt->version;
  if (failure == JawtFailure::kGetAwt) return JNI_FALSE;
  awt->GetDrawingSurface = getDrawingSurface;
  awt->FreeDrawingSurface = freeDrawingSurface;
  return JNI_TRUE;
}

STAND_IN_JAWT_API void standInJawtSetResolver(ComponentResolver resolver) {
  std::lock_guard<std::mutex> guard(mutex);
  resolveComponent = resolver;
}

STAND_IN_JAWT_API void standInJawtFailAt(JawtFailure newFailure) {
  std::lock_guard<std::mutex> guard(mutex);
  failure = newFailure;
}

// Resets the log and the requested version only; the failure point and the held counts stay as
// they are.
STAND_IN_JAWT_API void standInJawtClearLog() {
  std::lock_guard<std::mutex> guard(mutex);
  callLog = JawtLog{};
}

// A copy taken under the lock, so the caller reads a consistent snapshot.
STAND_IN_JAWT_API JawtLog standInJawtLog() {
  std::lock_guard<std::mutex> guard(mutex);
  return callLog;
}

STAND_IN_JAWT_API int standInJawtSurfacesHeld() {
  std::lock_guard<std::mutex> guard(mutex);
  return surfacesHeld;
}

STAND_IN_JAWT_API int standInJawtLocksHeld() {
  std::lock_guard<std::mutex> guard(mutex);
  return locksHeld;
}

STAND_IN_JAWT_API int standInJawtInfosHeld() {
  std::lock_guard<std::mutex> guard(mutex);
  return infosHeld;
}

// No lock, because the counter belongs to the calling thread.
STAND_IN_JAWT_API int standInJawtLocksHeldByThisThread() { return locksHeldByThisThread; }
