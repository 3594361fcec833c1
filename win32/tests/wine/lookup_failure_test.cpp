// When the component's window cannot be found through JAWT, registration
// touches no window and keeps nothing, and the lookup releases exactly what
// it had acquired, in order. Unregistration, by component, needs no lookup.
#include <vector>

#include "fake_java_vm.h"
#include "key_messages.h"
#include "strokelink_fixture.h"

namespace {

using fake_java::globallyReferencedHandlers;
using fake_java::newHandler;
using fake_java::Notification;
using fake_java::pressed;
using fake_java::takeNotifications;
using Names = std::vector<std::string>;

struct LookupFailure {
  const char* name;
  JawtFailure failure;
  std::vector<JawtCall> calls;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LookupFailure& failure, std::ostream* out) { *out << failure.name; }

class LookupFailures : public StrokelinkTest, public testing::WithParamInterface<LookupFailure> {};

TEST_P(LookupFailures, LeaveRegistrationUndone) {
  TestWindow window;
  // The failure is armed before registering, so the lookup inside registerWindow is the one that
  // fails.
  standInJawtFailAt(GetParam().failure);
  registerWindow(window, newHandler("handler"));

  // The expected list ends exactly at the releases, so both an extra call past the failure and a
  // missing release show up as a mismatch.
  EXPECT_EQ(jawtCallsSinceClear(), GetParam().calls);
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});

  // Had the failed call left a registration behind, one unregistration would not
  // restore the window.
  standInJawtFailAt(JawtFailure::kNone);
  registerWindow(window, newHandler("handler"));
  unregisterWindow(window);
  EXPECT_EQ(window.currentProc(), window.originalProc());
}

TEST_P(LookupFailures, DoNotKeepUnregistrationFromGivingTheWindowBack) {
  TestWindow window;
  registerWindow(window, newHandler("handler"));
  sendKey(window.handle(), {WM_KEYDOWN, 'A', 0x1E, false});
  EXPECT_EQ(takeNotifications(), std::vector<Notification>{pressed("handler", 30)});
  // The failure is armed only after a successful registration, and the log is cleared. Any JAWT
  // call that unregistration made would therefore appear in the empty list expected below.
  standInJawtFailAt(GetParam().failure);
  standInJawtClearLog();

  unregisterWindow(window);
  EXPECT_EQ(jawtCallsSinceClear(), std::vector<JawtCall>{});
  EXPECT_EQ(window.currentProc(), window.originalProc());
  EXPECT_EQ(globallyReferencedHandlers(), Names{});
}

// In each list the releases mirror the acquisitions in reverse. For LockError the lock failed, so
// there is no kUnlock, but the drawing surface is still freed. For NoWindowInSurfaceInfo the info
// was obtained, so it is freed before the unlock.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, LookupFailures,
    testing::Values(LookupFailure{"NoAwt", JawtFailure::kGetAwt, {JawtCall::kGetAwt}},
                    LookupFailure{"NoDrawingSurface",
                                  JawtFailure::kGetDrawingSurface,
                                  {JawtCall::kGetAwt, JawtCall::kGetDrawingSurface}},
                    LookupFailure{"LockError",
                                  JawtFailure::kLock,
                                  {JawtCall::kGetAwt, JawtCall::kGetDrawingSurface, JawtCall::kLock,
                                   JawtCall::kFreeDrawingSurface}},
                    LookupFailure{"NoSurfaceInfo",
                                  JawtFailure::kGetDrawingSurfaceInfo,
                                  {JawtCall::kGetAwt, JawtCall::kGetDrawingSurface, JawtCall::kLock,
                                   JawtCall::kGetDrawingSurfaceInfo, JawtCall::kUnlock,
                                   JawtCall::kFreeDrawingSurface}},
                    LookupFailure{
                        "NoWindowInSurfaceInfo",
                        JawtFailure::kNoWindow,
                        {JawtCall::kGetAwt, JawtCall::kGetDrawingSurface, JawtCall::kLock,
                         JawtCall::kGetDrawingSurfaceInfo, JawtCall::kFreeDrawingSurfaceInfo,
                         JawtCall::kUnlock, JawtCall::kFreeDrawingSurface}}),
    [](const testing::TestParamInfo<LookupFailure>& parameter) { return parameter.param.name; });

}  // namespace
