/*
 * Starts a Java VM the way a native application launcher does: the VM's
 * library opened by its path, the VM created through the invocation API on a
 * thread of its own, with no library search path of any kind (no
 * LD_LIBRARY_PATH, no java.library.path), and a main class run in it.
 *
 * Usage: STROKELINK_LIBJVM=path/to/libjvm.so
 *        embedded_vm_launcher [VM_OPTION...] MAIN_CLASS [ARGUMENT...]
 * as the java launcher takes them: the options start with '-' (-cp PATH is
 * taken for -Djava.class.path=PATH), the first other argument is the main
 * class. Exit status: the program's own (System.exit), 0 when main returns,
 * 3 when the VM cannot be started or main throws.
 */
#include <dlfcn.h>
#include <jni.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kLaunchFailed = 3, kMaxOptions = 64, kMaxClassPath = 4096 };

typedef jint(JNICALL* CreateJavaVM)(JavaVM**, void**, void*);

struct Launch {
  int argc;
  char** argv;
  int status;
};

static int Run(struct Launch* launch) {
  const char* library = getenv("STROKELINK_LIBJVM");
  void* jvm = library != NULL ? dlopen(library, RTLD_NOW | RTLD_LOCAL) : NULL;
  if (jvm == NULL) {
    fprintf(stderr, "launcher: no VM library (STROKELINK_LIBJVM): %s\n",
            library != NULL ? dlerror() : "not set");
    return kLaunchFailed;
  }
  CreateJavaVM create = NULL;
  void* symbol = dlsym(jvm, "JNI_CreateJavaVM");
  memcpy(&create, &symbol, sizeof create); /* ISO C casts no object pointer to a function's */
  JavaVMOption options[kMaxOptions];
  static char classPath[kMaxClassPath];
  int count = 0;
  int arg = 1;
  for (; arg < launch->argc && launch->argv[arg][0] == '-'; arg++) {
    if (count == kMaxOptions) return kLaunchFailed;
    options[count].optionString = launch->argv[arg];
    options[count].extraInfo = NULL;
    if (strcmp(launch->argv[arg], "-cp") == 0 && arg + 1 < launch->argc) {
      snprintf(classPath, sizeof classPath, "-Djava.class.path=%s", launch->argv[++arg]);
      options[count].optionString = classPath;
    }
    count++;
  }
  if (create == NULL || arg >= launch->argc) return kLaunchFailed;
  const int mainAt = arg;
  JavaVMInitArgs init = {JNI_VERSION_1_8, count, options, JNI_FALSE};
  JavaVM* vm = NULL;
  JNIEnv* env = NULL;
  if (create(&vm, (void**)&env, &init) != JNI_OK) {
    fprintf(stderr, "launcher: the VM did not start\n");
    return kLaunchFailed;
  }
  char mainClass[512];
  snprintf(mainClass, sizeof mainClass, "%s", launch->argv[mainAt]);
  for (char* c = mainClass; *c != '\0'; c++) {
    if (*c == '.') *c = '/';
  }
  int status = kLaunchFailed;
  jclass main = (*env)->FindClass(env, mainClass);
  jmethodID mainMethod =
      main != NULL ? (*env)->GetStaticMethodID(env, main, "main", "([Ljava/lang/String;)V") : NULL;
  jclass stringClass = (*env)->FindClass(env, "java/lang/String");
  if (mainMethod != NULL && stringClass != NULL) {
    int first = mainAt + 1;
    jobjectArray args = (*env)->NewObjectArray(env, launch->argc - first, stringClass, NULL);
    for (int i = first; args != NULL && i < launch->argc; i++) {
      (*env)->SetObjectArrayElement(env, args, i - first,
                                    (*env)->NewStringUTF(env, launch->argv[i]));
    }
    if (args != NULL) {
      (*env)->CallStaticVoidMethod(env, main, mainMethod, args);
      status = (*env)->ExceptionCheck(env) ? kLaunchFailed : 0;
    }
  }
  if ((*env)->ExceptionCheck(env)) (*env)->ExceptionDescribe(env);
  (*vm)->DestroyJavaVM(vm);
  return status;
}

static void* RunOnThread(void* launch) {
  ((struct Launch*)launch)->status = Run(launch);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: STROKELINK_LIBJVM=LIBJVM %s [VM_OPTION...] MAIN_CLASS [ARGUMENT...]\n",
            argv[0]);
    return kLaunchFailed;
  }
  struct Launch launch = {argc, argv, kLaunchFailed};
  pthread_t thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 << 20);
  if (pthread_create(&thread, &attributes, RunOnThread, &launch) != 0) return kLaunchFailed;
  pthread_join(thread, NULL);
  return launch.status;
}
