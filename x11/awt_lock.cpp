#include "awt_lock.h"

// clang-format off
#include "x11_headers.h"
#include <jawt_md.h>
// clang-format on

#include "common/jawt_binding.h"

void underAwtLock(JNIEnv* env, void (*work)()) {
  JAWT awt{};
  // Lock and Unlock came with JAWT 1.4.
  awt.version = JAWT_VERSION_1_4;
  const bool lockable =
      getAwt(env, &awt) != JNI_FALSE && awt.Lock != nullptr && awt.Unlock != nullptr;
  if (lockable) awt.Lock(env);
  work();
  if (lockable) awt.Unlock(env);
  if (env->ExceptionCheck()) env->ExceptionClear();
}
