// Insertions and removals of the library's Xt handler, asked for by the
// registration core with its table lock held and made later, with no lock
// of the library held: Xt's dispatch holds Xt's (and the AWT's) lock while
// the handler takes the table lock, so Xt must never be called the other
// way round. They are made while the AWT's lock is held: under the locked
// drawing surface, from the Xt handler itself, or under JAWT's Lock.
#pragma once

#include <jni.h>

#include "x11_headers.h"

// With the table lock held. The later of two requests for a widget cancels
// the earlier one. False when the process has no Xt (nothing is asked).
bool requestXtHandler(Widget widget);
void requestXtHandlerRemoval(Widget widget);

// The widget is being destroyed: nothing asked for it is made.
void dropXtChanges(Widget widget);

// Makes the changes asked for so far. Without the table lock.
void applyXtChanges();
bool xtChangesPending();

// At the end of an entry point, with no lock of the library held: makes the
// changes asked for under JAWT's Lock of the whole AWT (where the runtime's
// JAWT offers it), as the AWT's own Xt code runs.
void applyXtChangesUnderAwtLock(JNIEnv* env);
