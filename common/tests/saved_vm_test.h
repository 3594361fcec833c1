// Tests of the Windows core in the JDK's VM. Registrations save the VM the
// window thread reaches its handler through; the stand-in's component
// windows are forgotten at the end.
#pragma once

#include "common/saved_vm.h"
#include "java_vm.h"
#include "win32/host/host_window_lookup.h"

class SavedVmTest : public JavaVmTest {
 protected:
  void SetUp() override {
    JavaVmTest::SetUp();
    saveVm(testVm());
  }
  void TearDown() override {
    hostWin32::forgetComponentWindows(mainThreadEnv());
    saveVm(testVm());
    JavaVmTest::TearDown();
  }
};
