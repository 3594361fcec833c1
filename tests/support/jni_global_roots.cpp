#include "jni_global_roots.h"

namespace {

struct GlobalRootCount {
  long total;
  long* perClass;
  int classes;
};

// Watched class i carries the tag kFirstTag + i during the count.
constexpr jlong kFirstTag = 0x676c6f62616c;

// Counts each JNI global root. Returning 0 keeps the walk from going past
// the roots.
jint JNICALL countGlobalRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*,
                             jlong classTag, jlong, jlong, jlong*, jlong*, jint, void* userData) {
  if (kind != JVMTI_HEAP_REFERENCE_JNI_GLOBAL) return 0;
  auto* roots = static_cast<GlobalRootCount*>(userData);
  ++roots->total;
  const jlong watched = classTag - kFirstTag;
  if (watched >= 0 && watched < roots->classes) ++roots->perClass[watched];
  return 0;
}

}  // namespace

long countJniGlobalReferences(jvmtiEnv* jvmti, const jclass* watched, int count, long* perClass) {
  GlobalRootCount roots{0, perClass, count};
  for (int i = 0; i < count; ++i) {
    perClass[i] = 0;
    if (jvmti->SetTag(watched[i], kFirstTag + i) != JVMTI_ERROR_NONE) return -1;
  }
  jvmtiHeapCallbacks callbacks{};
  callbacks.heap_reference_callback = countGlobalRoot;
  if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &roots) != JVMTI_ERROR_NONE) {
    return -1;
  }
  return roots.total;
}
