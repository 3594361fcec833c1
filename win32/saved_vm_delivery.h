// Delivery the Windows way: the window thread gets its environment by
// attaching to the VM saved at registration (the state block's savedVm).
#pragma once

#include "common/java_contract.h"

// Attaching an attached thread yields its environment; the thread is never
// detached. Null when no VM is saved or the attach fails.
JNIEnv* attachToSavedVm();

// The calling thread's environment in the saved VM if the thread is attached
// already, else null. Never attaches, so it runs no Java code.
JNIEnv* savedVmEnvIfAttached();

// A null handler returns at once and touches no VM.
void deliverKeyPressed(HandlerRef handler, KeyCode code);
void deliverKeyReleased(HandlerRef handler, KeyCode code);
