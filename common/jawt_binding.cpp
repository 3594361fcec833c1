/*
 * Caches the platform's JAWT_GetAWT lookup in an atomic and forwards each call to it.
 */
#include "jawt_binding.h"

#include <atomic>

namespace {
std::atomic<GetAwtFunction> boundGetAwt;
}  // namespace

jboolean getAwt(JNIEnv* env, JAWT* awt) {
  GetAwtFunction function = boundGetAwt.load();
  if (function == nullptr) {
    function = findJawtGetAwt();
    // Nothing is stored on failure, so a later call looks again.
    if (function == nullptr) return JNI_FALSE;
    boundGetAwt.store(function);
  }
  return function(env, awt);
}
