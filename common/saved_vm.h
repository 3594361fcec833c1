// The Java VM of the latest registration, which the event threads of the
// window-level paths (the Windows subclass, the Xt handler) reach the
// handler through: they are handed no environment of their own.
#pragma once

#include <jni.h>

void saveVm(JavaVM* vm);
JavaVM* savedVm();

// The calling thread's environment, attaching the thread when it is not yet
// attached; the thread is never detached. Null when no VM is saved or the
// attach fails.
JNIEnv* attachToSavedVm();

// The calling thread's environment if it is attached already, else null.
// Never attaches, so it runs no Java code.
JNIEnv* savedVmEnvIfAttached();
