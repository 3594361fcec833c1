/*
 * Runs a callback under JAWT's whole-AWT lock when the runtime's JAWT supplies Lock and Unlock,
 * otherwise unlocked; the no-argument form passes its function as the context to runPlain.
 */
#include "awt_lock.h"

// clang-format off
#include "x11_headers.h"
#include <jawt_md.h>
// clang-format on

#include "common/jawt_binding.h"

void underAwtLock(JNIEnv* env, void (*work)(void* context), void* context) {
  JAWT awt{};
  // Lock and Unlock came with JAWT 1.4.
  awt.version = JAWT_VERSION_1_4;
  const bool lockable =
      getAwt(env, &awt) != JNI_FALSE && awt.Lock != nullptr && awt.Unlock != nullptr;
  if (lockable) awt.Lock(env);
  work(context);
  if (lockable) awt.Unlock(env);
  // Clears an exception left by getAwt, the work or the lock calls.
  if (env->ExceptionCheck()) env->ExceptionClear();
}

namespace {
void runPlain(void* work) { reinterpret_cast<void (*)()>(work)(); }
}  // namespace

void underAwtLock(JNIEnv* env, void (*work)()) {
  underAwtLock(env, runPlain, reinterpret_cast<void*>(work));
}
