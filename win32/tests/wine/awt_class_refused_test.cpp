// A VM that defines the library's hook class but will not bind its native
// methods, as for a class file the library does not match: the library goes
// on without the AWT-level path, through window subclassing, with no
// exception left pending and no reference to the class kept. The library
// asks for its class once per process: a process of its own.
#include <vector>

#include "awt_fixture.h"
#include "fake_awt.h"
#include "fake_java_vm.h"
#include "key_messages.h"
#include "strokelink_fixture.h"

namespace {

using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::released;
using fake_java::takeNotifications;

class AwtClassRefused : public StrokelinkTest {
 protected:
  void SetUp() override {
    StrokelinkTest::SetUp();
    ASSERT_TRUE(fake_awt::enable(componentHasWindow))
        << "run the AWT tests in a process of their own";
    fake_awt::refuseNativeBinding();
  }
};

TEST_F(AwtClassRefused, RegistrationFallsBackToTheSubclass) {
  TestWindow window;
  registerWindow(window, newHandler("h"));
  EXPECT_TRUE(fake_awt::hookClassDefined());
  EXPECT_FALSE(fake_awt::hookClassBound());
  EXPECT_EQ(fake_awt::attachedHooks(), 0);
  EXPECT_NE(window.currentProc(), window.originalProc());

  EXPECT_EQ(sendKey(window.handle(), {WM_KEYDOWN, 'A', 0x1E, false}), 0);
  EXPECT_EQ(sendKey(window.handle(), {WM_KEYUP, 'A', 0x1E, false}), 0);
  EXPECT_EQ(takeNotifications(), (std::vector<Notification>{pressed("h", 30), released("h", 30)}));
  EXPECT_EQ(window.receivedCount(WM_KEYDOWN) + window.receivedCount(WM_KEYUP), 0);

  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
}

}  // namespace
