// The registrations as the Windows build's window-level path keeps them
// (the fake VM has no AWT, so each registration hooks its component's window
// of now): no limit on their number, the earliest registration wins, a freed
// or collected slot is taken again, and a registration that cannot be made
// keeps nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/key_delivery.h"
#include "win32_test_fixture.h"

namespace {

using Names = std::vector<std::string>;

NativeWindowId idOf(HostWindow& window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(&window));
}

LRESULT pressA(HostWindow& window) {
  return hostWin32::sendMessage(&window, WM_KEYDOWN, 'A', keyLParam(0x1E, false));
}

class Registrations : public Win32Test {
 protected:
  // Registers count components, each with a window and a handler "H<i>".
  std::vector<jobject> fill(int count) {
    std::vector<jobject> components;
    for (int i = 0; i < count; ++i) {
      HostWindow& window = newWindow();
      windows.push_back(&window);
      components.push_back(subclass(window, fake_java::newHandler("H" + std::to_string(i))));
    }
    return components;
  }
  std::vector<HostWindow*> windows;
};

TEST_F(Registrations, UnknownWindowHasNoRegistration) {
  fill(1);
  HostWindow& other = newWindow();
  EXPECT_EQ(registrationOfWindow(idOf(other)).id.serial, 0u);
  EXPECT_EQ(registrationOfWindow(0).id.serial, 0u);
  EXPECT_NE(registrationOfWindow(idOf(*windows[0])).id.serial, 0u);
}

TEST_F(Registrations, ComponentRegisteredTwiceReportsToItsFirstHandlerUntilUnregistered) {
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("first"));
  registerComponent(component, fake_java::newHandler("second"));
  pressA(window);
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("first", 30)}));

  // Unregistration removes one registration; the handler argument plays no
  // part.
  unregisterComponent(component);
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{"second"});
  EXPECT_EQ(window.proc, keyWindowProc);
  pressA(window);
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("second", 30)}));

  unregisterComponent(component);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{});
}

TEST_F(Registrations, FreedFirstSlotIsTakenFirst) {
  std::vector<jobject> components = fill(3);
  const RegistrationSerial third = registrationOfWindow(idOf(*windows[2])).id.serial;
  unregisterComponent(components[0]);
  std::vector<jobject> again = fill(1);
  const WindowRegistration latest = registrationOfWindow(idOf(*windows[3]));
  EXPECT_EQ(latest.id.slot, 0);
  // Serials tell the slot's registrations apart.
  EXPECT_GT(latest.id.serial, third);
}

// Past every size the table had to grow through, each registration reports
// to its own handler.
TEST_F(Registrations, EveryRegistrationReportsHoweverMany) {
  std::vector<jobject> components = fill(200);
  EXPECT_EQ(fake_java::globallyReferencedHandlers().size(), std::size_t{200});
  for (int i : {0, 15, 16, 99, 100, 128, 199}) {
    pressA(*windows[i]);
    EXPECT_EQ(fake_java::takeNotifications(),
              (std::vector<Notification>{pressed("H" + std::to_string(i), 30)}))
        << "registration " << i;
  }

  // One gone, the next takes its slot.
  unregisterComponent(components[57]);
  fill(1);
  EXPECT_EQ(registrationOfWindow(idOf(*windows.back())).id.slot, 57);
}

// The earliest registration wins, not the one in the lowest slot.
TEST_F(Registrations, ComponentRegisteredTwiceReportsToItsEarliestRegistration) {
  std::vector<jobject> components = fill(2);
  HostWindow& window = newWindow();
  jobject component = subclass(window, fake_java::newHandler("earliest"));
  unregisterComponent(components[0]);
  registerComponent(component, fake_java::newHandler("latest"));
  ASSERT_EQ(registrationOfWindow(idOf(window)).id.slot, 2);
  pressA(window);
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("earliest", 30)}));

  unregisterComponent(component);
  pressA(window);
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("latest", 30)}));
}

TEST_F(Registrations, CollectedComponentsSlotIsFreeAgain) {
  std::vector<jobject> components = fill(20);
  fake_java::collect(components[3]);
  fill(1);
  EXPECT_EQ(registrationOfWindow(idOf(*windows.back())).id.slot, 3);
  // The collected registration's handler is let go.
  const Names held = fake_java::globallyReferencedHandlers();
  EXPECT_EQ(std::count(held.begin(), held.end(), "H3"), 0);
  EXPECT_EQ(held.size(), std::size_t{20});
}

TEST_F(Registrations, UnregisteringAnUnknownComponentChangesNothing) {
  HostWindow& window = newWindow();
  subclass(window, fake_java::newHandler("handler"));
  unregisterComponent(newComponent(nullptr));
  unregisterComponent(nullptr);
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{"handler"});
  pressA(window);
  EXPECT_EQ(fake_java::takeNotifications(), (std::vector<Notification>{pressed("handler", 30)}));
}

// Without the AWT hook a registration can only be made for the window the
// component has now.
TEST_F(Registrations, ComponentWithoutAWindowKeepsNothing) {
  registerComponent(newComponent(nullptr), fake_java::newHandler("handler"));
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{});
  hostWin32::forgetComponentWindows(fake_java::env());
  EXPECT_EQ(fake_java::liveWeakGlobalRefs(), 0);
}

TEST_F(Registrations, NoVirtualMachineRegistersNothing) {
  HostWindow& window = newWindow();
  window.proc = componentProc;
  fake_java::failGetJavaVM(true);
  registerComponent(newComponent(&window), fake_java::newHandler("handler"));
  fake_java::failGetJavaVM(false);
  EXPECT_EQ(window.proc, componentProc);
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{});
}

}  // namespace
