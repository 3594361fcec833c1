/*
 * Delivers key presses and releases to a Java handler from a window thread, which gets its
 * environment by attaching to the saved VM; a second lookup returns that environment only when the
 * thread is already attached.
 */
#include "saved_vm_delivery.h"

#include "common/handler_notification.h"
#include "state_block.h"

namespace {

void deliver(HandlerRef handler, const char* method, KeyCode code) {
  if (handler == nullptr) return;
  callHandlerMethod(attachToSavedVm(), handler, method, code);
}

}  // namespace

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
  // For a thread not attached to the VM, GetEnv does not return JNI_OK, so null is returned here.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) return nullptr;
  return env;
}

void deliverKeyPressed(HandlerRef handler, KeyCode code) {
  deliver(handler, kNotifyKeyPressedMethod, code);
}

void deliverKeyReleased(HandlerRef handler, KeyCode code) {
  deliver(handler, kNotifyKeyReleasedMethod, code);
}
