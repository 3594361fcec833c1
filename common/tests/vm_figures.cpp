/*
 * Takes the process and VM figures a long run is compared on, and formats a before/after pair of
 * them. The Java heap is read after the heap has been filled and collected. JNI global references
 * are counted through a JVMTI environment that can tag objects. Resident memory and the descriptor
 * count come from /proc/self. Each figure falls back to -1 when its source is unavailable.
 */
#include "vm_figures.h"

#include <dirent.h>
#include <jvmti.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "java_vm.h"
#include "jni_global_roots.h"

namespace {

// Set up once for the process by the static's initialiser. It is null if GetEnv fails or object
// tagging cannot be added, and every later call returns that same result.
jvmtiEnv* heapWalker() {
  static jvmtiEnv* const jvmti = [] {
    jvmtiEnv* env = nullptr;
    if (testVm()->GetEnv(reinterpret_cast<void**>(&env), JVMTI_VERSION_1_2) != JNI_OK) {
      return static_cast<jvmtiEnv*>(nullptr);
    }
    jvmtiCapabilities capabilities{};
    capabilities.can_tag_objects = 1;
    return env->AddCapabilities(&capabilities) == JVMTI_ERROR_NONE ? env : nullptr;
  }();
  return jvmti;
}

// Reads lines until one parses as "VmRSS: <n> kB". It is -1 if the file cannot be opened or no
// line matches.
long residentKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kilobytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes;
}

// Counts entries except "." and ".." (any name starting with '.'). With descriptors 0, 1 and 2
// open, opendir's own descriptor 3 makes four entries, so the result is 3.
long fileDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  long count = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(directory);
  return count - 1;  // the directory's own descriptor
}

// Allocates garbage enough to go through the young generation several times
// over, so that the memory of the whole heap is in use before the resident
// memory is read: otherwise a run's own garbage, reaching parts of the heap
// no earlier allocation had touched, would show as growth.
void cycleThroughTheHeap(JNIEnv* env) {
  // 192 chunks of 1 MiB, about 192 MiB in all. Each local reference is deleted at once, so the
  // array is garbage and the local frame stays flat.
  constexpr jsize kChunk = 1 << 20;
  for (int i = 0; i < 192; ++i) {
    jbyteArray garbage = env->NewByteArray(kChunk);
    // A failed allocation leaves an OutOfMemoryError pending; it is cleared and the cycle stops
    // early.
    if (garbage == nullptr) {
      env->ExceptionClear();
      return;
    }
    env->DeleteLocalRef(garbage);
  }
}

// Each step runs only if the one before left no exception pending. Any exception still pending at
// the end is cleared and the result becomes -1. For example, total 64 MiB with 40 MiB free gives
// 24 MiB.
long javaHeapBytesAfterCollection(JNIEnv* env) {
  jclass system = env->FindClass("java/lang/System");
  jclass runtimeClass = system != nullptr ? env->FindClass("java/lang/Runtime") : nullptr;
  jobject runtime = nullptr;
  long used = -1;
  if (runtimeClass != nullptr) {
    // Twice: objects with finalizers or cleaners go only at the second.
    jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
    env->CallStaticVoidMethod(system, gc);
    if (!env->ExceptionCheck()) env->CallStaticVoidMethod(system, gc);
    if (!env->ExceptionCheck()) {
      runtime = env->CallStaticObjectMethod(
          runtimeClass,
          env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;"));
    }
  }
  if (runtime != nullptr && !env->ExceptionCheck()) {
    const jlong total =
        env->CallLongMethod(runtime, env->GetMethodID(runtimeClass, "totalMemory", "()J"));
    if (!env->ExceptionCheck()) {
      const jlong free =
          env->CallLongMethod(runtime, env->GetMethodID(runtimeClass, "freeMemory", "()J"));
      if (!env->ExceptionCheck()) used = static_cast<long>(total - free);
    }
  }
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    used = -1;
  }
  env->DeleteLocalRef(runtime);
  env->DeleteLocalRef(runtimeClass);
  env->DeleteLocalRef(system);
  return used;
}

void describe(std::ostringstream& out, const char* name, long before, long after,
              const char* unit) {
  // A negative difference prints its own '-', so '+' is added only for zero or above. 100 to 94
  // gives "(-6)", and 100 to 100 gives "(+0)".
  out << ", " << name << ' ' << before << unit << " -> " << after << unit << " ("
      << (after - before >= 0 ? "+" : "") << after - before << ')';
}

}  // namespace

VmFigures takeVmFigures() {
  VmFigures figures{};
  // First, before this function makes local references of its own.
  figures.localReferences = localReferencesOfCurrentThread();
  JNIEnv* env = attachedEnv();
  if (env != nullptr) cycleThroughTheHeap(env);
  figures.javaHeapBytes = env != nullptr ? javaHeapBytesAfterCollection(env) : -1;
  figures.globalReferences = heapWalker() != nullptr ? countJniGlobalReferences(heapWalker()) : -1;
  figures.residentKilobytes = residentKilobytes();
  figures.fileDescriptors = fileDescriptors();
  return figures;
}

std::string describeFigures(const std::string& what, const VmFigures& before,
                            const VmFigures& after) {
  std::ostringstream out;
  out << what << ':';
  describe(out, "resident", before.residentKilobytes, after.residentKilobytes, " kB");
  describe(out, "Java heap after GC", before.javaHeapBytes, after.javaHeapBytes, " B");
  describe(out, "JNI global references", before.globalReferences, after.globalReferences, "");
  describe(out, "local references of the event thread", before.localReferences,
           after.localReferences, "");
  describe(out, "file descriptors", before.fileDescriptors, after.fileDescriptors, "");
  std::string text = out.str();
  // Every describe call begins with ", ". Removing the comma right after the colon leaves "what:
  // resident ...".
  text.erase(text.find(':') + 1, 1);  // the first ", "
  return text;
}
