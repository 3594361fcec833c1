// Delivery of key events to a registration's handler, with the
// registration's memory of the keys its handler saw pressed: a focus loss
// releases them, and the real release that comes later is not reported
// again.
//
// A delivery finds the handler and records its call as under way in one
// hold of the table lock (deliveries_in_progress.h), then calls it with no
// lock held. Unregistration takes the slot, waits for the calls under way
// and only then lets the handler go: the handler reference stays valid
// through the call without a pin of its own.
#pragma once

#include "registration_table.h"

// Where a thread that was handed no environment gets one: asked only when
// there is a handler to call, so a registration without one touches no VM.
using EnvSource = JNIEnv* (*)();

// Reports a press or release, unless the registration is gone. A release of
// a key that a focus loss released already is not reported; a release of a
// key the handler never saw pressed is reported as a press and a release. A
// null env is taken from envSource.
void deliverKey(JNIEnv* env, RegistrationId registration, bool pressed, KeyCode code,
                EnvSource envSource = nullptr);

// The registration lost the focus: reports the release of every key the
// handler saw pressed and not yet released, once each, and ends what the
// platform's key stream was in the middle of (key_stream.h).
void releaseHeldKeys(JNIEnv* env, RegistrationId registration, EnvSource envSource = nullptr);

// The keys the handler saw pressed and not yet released (none for a
// registration that is gone).
KeySet heldKeysOf(RegistrationId registration);

// Reports released, once each, the keys the handler saw pressed that are not
// in stillDown (nor code, whose own event is on its way): their releases
// went elsewhere (an application's KeyEventDispatcher consumed them). Their
// real releases, should they come later, are not reported again.
void releaseKeysNoLongerDown(JNIEnv* env, RegistrationId registration, const KeySet& stillDown,
                             KeyCode code);

// The registration whose keys the hooked window reports: the first that
// hooked it, whether it reports the window's own keys, and the platform's
// record of the hook. id.serial is 0 when the window is hooked by none.
struct WindowRegistration {
  RegistrationId id;
  bool keysFromWindow;
  void* data;
};
WindowRegistration registrationOfWindow(NativeWindowId window);

// The window was destroyed: every registration attached to it forgets it.
// Returns the platform's record of the hook (null if it was not hooked).
void* forgetDestroyedWindow(NativeWindowId window);
