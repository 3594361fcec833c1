/*
 * Holds the latest registered VM in an atomic with release/acquire ordering, so an event thread
 * that sees the pointer sees it fully written. The two environment getters differ only in whether
 * they attach the calling thread.
 */
#include "saved_vm.h"

#include <atomic>

namespace {
// Written by registrations on Java threads, read by the event threads.
std::atomic<JavaVM*> vmOfLatestRegistration;
}  // namespace

void saveVm(JavaVM* vm) { vmOfLatestRegistration.store(vm, std::memory_order_release); }

JavaVM* savedVm() { return vmOfLatestRegistration.load(std::memory_order_acquire); }

JNIEnv* attachToSavedVm() {
  JavaVM* vm = savedVm();
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

JNIEnv* savedVmEnvIfAttached() {
  JavaVM* vm = savedVm();
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) return nullptr;
  return env;
}
