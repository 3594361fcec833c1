// The AWT's lock, for work the library does on the AWT's display or widgets
// from its own entry points or from the AWT's event thread, where the AWT
// holds no lock of its own: JAWT's Lock of the whole AWT, as the AWT's own
// native code takes it.
#pragma once

#include <jni.h>

// Runs work under JAWT's Lock where the runtime's JAWT offers it (1.4 on),
// else without. With no lock of the library held: the AWT's lock comes
// first. Returns with no exception pending.
void underAwtLock(JNIEnv* env, void (*work)());
// The same, for work with a context of its own.
void underAwtLock(JNIEnv* env, void (*work)(void* context), void* context);
