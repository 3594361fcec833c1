// Tests of the library's AWT-level path: the VM has its AWT (fake_awt.h),
// windows live on a thread with a GetMessage loop, and the test thread,
// standing for the AWT's event thread, turns each key message the loop
// took into the AWT's key event. The library asks for its hook class once
// per process, so these tests run in processes of their own, with the AWT
// on from the first registration.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

#include "fake_awt.h"
#include "fake_java_vm.h"
#include "message_loop_thread.h"
#include "strokelink_fixture.h"

// Which path reports a registration's keys: its subclassed window's key
// messages (the AWT refused the hook for the component), or the AWT's key
// events (the hook is installed; the window is subclassed too, and only
// watched).
enum class KeyPath { kWindowMessages, kAwtEvents };
void PrintTo(KeyPath path, std::ostream* out);
std::string nameOf(KeyPath path);

// The VM's AWT asks this whether a component is displayable: whether the
// test's component has its window.
bool componentHasWindow(const void* componentData);

class AwtTest : public StrokelinkTest {
 protected:
  void SetUp() override;
};

// The name of the calling thread's keyboard layout ("00000409").
std::string activeLayoutName();

void registerOn(KeyPath path, TestWindow& window, jobject handler);

// Hands the key message to the AWT's toolkit listener as the key event of
// the window's component, on the calling thread. False when no hook took it.
bool deliverToAwt(MessageLoopThread& loop, const MSG& message);

// Posts the key message to the window, waits for its loop to dispatch it
// and hands it to the AWT. Empty on success, else what went wrong.
std::string postAndDeliver(MessageLoopThread& loop, TestWindow& window, UINT message, WPARAM vk,
                           LPARAM lParam);

// Key messages that reached the window's own procedure since the last take.
int takeKeyMessagesReceived(TestWindow& window);
