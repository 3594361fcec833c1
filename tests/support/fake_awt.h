// The AWT of the test program's Java VM (tests/support/fake_java_vm.h), as
// far as the library's AWT-level path meets it: the VM defines the
// library's hook class from the bytes the library carries, binds its
// native methods, answers the library's look-ups of the AWT's classes, and
// runs the hook class's install and remove as AwtKeyHook does. Key events
// carry a native message, as the AWT's own do, and reach the library
// through the hook's bound native method.
//
// Off until enable(): a process without it has a VM without AWT, in which
// the library registers through window subclassing only. Nothing in it is
// a platform's: the Windows tests under Wine and the host tests share it.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace fake_awt {

inline constexpr char kHookClassName[] = "wyvra/gui/tessel/keyboard/AwtKeyHook";
// KeyEvent.KEY_PRESSED and KEY_RELEASED.
inline constexpr jint kKeyPressed = 401;
inline constexpr jint kKeyReleased = 402;

// Whether a component is displayable (has its native window), asked of what
// the test gave fake_java::newComponent: the test's own idea of a window.
using DisplayableQuery = bool (*)(const void* componentData);

// Gives the VM its AWT from now on, with the test's answer to whether a
// component is displayable. False when it comes too late: the library was
// already refused its class in this process and never asks again, so a
// test relying on the AWT would test nothing.
bool enable(DisplayableQuery isDisplayable);
bool enabled();
// Whether the library has defined its hook class, and bound its natives.
bool hookClassDefined();
bool hookClassBound();

// From now on RegisterNatives fails for the hook class (NoSuchMethodError),
// as a VM fails it for a class whose natives the library does not match.
void refuseNativeBinding();

// From now on the hook's install throws for this component, as an AWT that
// refuses the library's listener would: the library falls back to
// subclassing the component's window.
void refuseHookFor(jobject component);

// An AWT key event (id kKeyPressed or kKeyReleased) whose native data holds
// the bytes of a MSG, handed to the registered component's hook as the
// toolkit listener does: to the component's first hook by slot, on the
// calling thread, through the bound native method. False when the
// component has no hook, and nothing is called.
bool dispatchKeyEvent(jobject component, jint id, const void* message, std::size_t size);

// The registered component lost the keyboard focus to a component outside
// it, told to its first hook by slot as the toolkit listener tells it. False
// when the component has no hook, and nothing is called.
bool dispatchFocusLost(jobject component);

// Hooks attached to components now, and whether the toolkit listener is
// installed (while a hooked component is displayable).
int attachedHooks();
bool toolkitListenerInstalled();

}  // namespace fake_awt
