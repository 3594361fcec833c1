/*
 * Embeds a Java VM and keeps the creating thread's JNIEnv in mainEnv; every helper uses that env,
 * so each must run on that thread after startBenchVm. The helpers make handlers, components and
 * key events held by global references, so they outlive the local frame and can be used while the
 * benchmarks run. Each check ends the process instead of letting a benchmark time a broken set-up.
 * The floor benchmark reads the handler and method ids that registerFloorBenchmark caches in
 * file-level variables.
 */
#include "bench_vm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

JavaVM* vm = nullptr;
JNIEnv* mainEnv = nullptr;

// The exception check runs first, so a pending NoClassDefFoundError is described and cleared
// before the process exits with the class name.
jclass findClass(const char* name) {
  jclass found = mainEnv->FindClass(name);
  requireNoPendingException(name);
  require(found != nullptr, name);
  return found;
}

// Needs a no-argument constructor; a failure exits with the class name.
jobject newGlobalInstance(const char* className) {
  jclass type = findClass(className);
  jmethodID constructor = mainEnv->GetMethodID(type, "<init>", "()V");
  require(constructor != nullptr, className);
  jobject local = mainEnv->NewObject(type, constructor);
  requireNoPendingException(className);
  jobject global = mainEnv->NewGlobalRef(local);
  mainEnv->DeleteLocalRef(local);
  mainEnv->DeleteLocalRef(type);
  return global;
}

// Returns the field's value and sets it to reset, so the next read counts from there.
int takeIntField(jobject object, jclass type, const char* name, jint reset) {
  jfieldID field = mainEnv->GetFieldID(type, name, "I");
  require(field != nullptr, name);
  const int value = mainEnv->GetIntField(object, field);
  mainEnv->SetIntField(object, field, reset);
  return value;
}

jobject floorHandler = nullptr;
jmethodID floorPressed = nullptr;
jmethodID floorReleased = nullptr;

// Alternates press and release with code 30, as the paths alternate them; no exception check
// follows the call, so only the bare upcall is timed.
void cachedUpcall(benchmark::State& state) {
  JNIEnv* env = mainEnv;
  jobject handler = floorHandler;
  bool press = true;
  for (auto _ : state) {
    env->CallVoidMethod(handler, press ? floorPressed : floorReleased, static_cast<jshort>(30));
    press = !press;
  }
}

void exceptionCheck(benchmark::State& state) {
  JNIEnv* env = mainEnv;
  for (auto _ : state) benchmark::DoNotOptimize(env->ExceptionCheck());
}

// The main thread is attached, having created the VM, so this times GetEnv returning an existing
// env.
void getEnv(benchmark::State& state) {
  for (auto _ : state) {
    void* env = nullptr;
    benchmark::DoNotOptimize(vm->GetEnv(&env, JNI_VERSION_1_2));
  }
}

}  // namespace

JNIEnv* startBenchVm() {
  // The class path is a string literal supplied at build time, pasted after the option name.
  std::string classPath = "-Djava.class.path=" STROKELINK_BENCH_CLASS_PATH;
  JavaVMOption options[] = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
      {const_cast<char*>("-Xmx256m"), nullptr},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
  args.options = options;
  // An option the VM does not know makes creation fail, which require reports.
  args.ignoreUnrecognized = JNI_FALSE;
  void* env = nullptr;
  require(JNI_CreateJavaVM(&vm, &env, &args) == JNI_OK, "creating the Java VM");
  mainEnv = static_cast<JNIEnv*>(env);
  // As an application does: the toolkit loads the AWT native library.
  jclass toolkit = findClass("java/awt/Toolkit");
  jmethodID getDefault =
      mainEnv->GetStaticMethodID(toolkit, "getDefaultToolkit", "()Ljava/awt/Toolkit;");
  // Only the side effect is wanted: making the default toolkit loads the AWT native library.
  jobject local = mainEnv->CallStaticObjectMethod(toolkit, getDefault);
  requireNoPendingException("loading the AWT");
  mainEnv->DeleteLocalRef(local);
  mainEnv->DeleteLocalRef(toolkit);
  return mainEnv;
}

JavaVM* benchVm() { return vm; }

jobject newBenchHandler(const char* simpleName) {
  return newGlobalInstance((std::string("strokelink/bench/") + simpleName).c_str());
}

jobject newBenchComponent(bool refusesHook) {
  jclass type = findClass("strokelink/bench/BenchComponent");
  jmethodID constructor = mainEnv->GetMethodID(type, "<init>", "(Z)V");
  require(constructor != nullptr, "BenchComponent(boolean)");
  jobject local = mainEnv->NewObject(type, constructor, static_cast<jboolean>(refusesHook));
  requireNoPendingException("creating a BenchComponent");
  jobject global = mainEnv->NewGlobalRef(local);
  mainEnv->DeleteLocalRef(local);
  mainEnv->DeleteLocalRef(type);
  return global;
}

// Arguments: source component, id, time 0, modifiers 0, key code 0x41 and key char 'a'.
jobject newKeyEvent(jobject component, jint id) {
  jclass type = findClass("java/awt/event/KeyEvent");
  jmethodID constructor = mainEnv->GetMethodID(type, "<init>", "(Ljava/awt/Component;IJIIC)V");
  require(constructor != nullptr, "KeyEvent(Component, int, long, int, int, char)");
  constexpr jint kVkA = 0x41;
  jobject local = mainEnv->NewObject(type, constructor, component, id, static_cast<jlong>(0),
                                     static_cast<jint>(0), kVkA, static_cast<jchar>('a'));
  requireNoPendingException("creating a KeyEvent");
  jobject global = mainEnv->NewGlobalRef(local);
  mainEnv->DeleteLocalRef(local);
  mainEnv->DeleteLocalRef(type);
  return global;
}

// Counts reset to 0 and lastCode to -1, so -1 means no event since the previous call.
HandlerCounts takeCounts(jobject countingHandler) {
  jclass type = mainEnv->GetObjectClass(countingHandler);
  HandlerCounts counts{takeIntField(countingHandler, type, "presses", 0),
                       takeIntField(countingHandler, type, "releases", 0),
                       takeIntField(countingHandler, type, "lastCode", -1)};
  mainEnv->DeleteLocalRef(type);
  return counts;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::exit(1);
}

// Does nothing before the VM exists; otherwise prints the exception's stack trace to stderr before
// exiting.
void requireNoPendingException(const char* where) {
  if (mainEnv == nullptr || !mainEnv->ExceptionCheck()) return;
  mainEnv->ExceptionDescribe();
  mainEnv->ExceptionClear();
  std::fprintf(stderr, "check failed: a Java exception is pending after %s\n", where);
  std::exit(1);
}

// The method ids are looked up once here so the floor loop times only the call.
void registerFloorBenchmark(jobject emptyHandler) {
  floorHandler = emptyHandler;
  jclass type = mainEnv->GetObjectClass(emptyHandler);
  floorPressed = mainEnv->GetMethodID(type, "notifyKeyPressed", "(S)V");
  floorReleased = mainEnv->GetMethodID(type, "notifyKeyReleased", "(S)V");
  mainEnv->DeleteLocalRef(type);
  require(floorPressed != nullptr && floorReleased != nullptr, "the empty handler's methods");
  benchmark::RegisterBenchmark("floor", cachedUpcall);
}

void registerPartBenchmarks(jobject handler) {
  floorHandler = handler;
  benchmark::RegisterBenchmark("part/exception_check", exceptionCheck);
  benchmark::RegisterBenchmark("part/get_env", getEnv);
}
