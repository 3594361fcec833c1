#include "strokelink_fixture.h"

#include <algorithm>
#include <string>

#include "fake_awt.h"
#include "fake_java_vm.h"
#include "stand_in_jawt.h"

namespace {

// Loads the DLL of that name from beside the test program.
HMODULE loadBesideTheProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll(path, length);
  dll.resize(dll.find_last_of(L"\\/") + 1);
  dll += name;
  return LoadLibraryW(dll.c_str());
}

StrokelinkLibrary entryPointsOf(HMODULE module) {
  if (module == nullptr) return {};
  return {
      reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(
          module, "Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler"))),
      reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(
          module, "Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler"))),
  };
}

StrokelinkLibrary load() { return entryPointsOf(loadBesideTheProgram(L"strokelink.dll")); }

const TestComponent* componentOf(jobject component) {
  return static_cast<const TestComponent*>(fake_java::componentData(component));
}

// The receiver the VM passes (the class, for static native methods); the
// library ignores it.
jobject receiver() {
  static const jobject nativeLibraryClass = fake_java::newHandler("NativeLibrary class");
  return nativeLibraryClass;
}

}  // namespace

const StrokelinkLibrary& strokelink() {
  static const StrokelinkLibrary library = load();
  return library;
}

std::vector<JawtCall> jawtCallsSinceClear() {
  const JawtLog log = standInJawtLog();
  return std::vector<JawtCall>(log.calls, log.calls + std::min(log.count, kJawtLogCapacity));
}

void PrintTo(JawtCall call, std::ostream* out) {
  static const char* const kNames[] = {"JAWT_GetAWT",           "GetDrawingSurface",      "Lock",
                                       "GetDrawingSurfaceInfo", "FreeDrawingSurfaceInfo", "Unlock",
                                       "FreeDrawingSurface"};
  *out << kNames[static_cast<int>(call)];
}

void registerWindow(TestWindow& window, jobject handler) {
  strokelink().registerKeyEventHandler(fake_java::env(), receiver(), window.component(), handler);
}

void unregisterWindow(TestWindow& window, jobject handler) {
  strokelink().unregisterKeyEventHandler(fake_java::env(), receiver(), window.component(), handler);
}

SecondCopy::SecondCopy()
    : module_(loadBesideTheProgram(kSecondCopyName)), library_(entryPointsOf(module_)) {}

SecondCopy::~SecondCopy() { free(); }

void SecondCopy::registerWindow(TestWindow& window, jobject handler) {
  library_.registerKeyEventHandler(fake_java::env(), receiver(), window.component(), handler);
}

void SecondCopy::unregisterWindow(TestWindow& window) {
  library_.unregisterKeyEventHandler(fake_java::env(), receiver(), window.component(), nullptr);
}

void SecondCopy::free() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  library_ = {};
}

void StrokelinkTest::SetUp() {
  standInJawtSetResolver(componentOf);
  ASSERT_NE(strokelink().registerKeyEventHandler, nullptr) << "strokelink.dll or its entry points";
  ASSERT_NE(strokelink().unregisterKeyEventHandler, nullptr);
  fake_java::failGetJavaVM(false);
  fake_java::takeNotifications();
  fake_java::takeViolations();
  standInJawtFailAt(JawtFailure::kNone);
  standInJawtClearLog();
}

void StrokelinkTest::TearDown() {
  fake_java::setHook(fake_java::HookedFunction::kNewGlobalRef, nullptr);
  fake_java::setHook(fake_java::HookedFunction::kDeleteGlobalRef, nullptr);
  using Names = std::vector<std::string>;
  // Once the library has asked for its hook class, it keeps the class
  // (weakly) if it could bind it; nothing else, not even java.awt.Component,
  // which an unloaded copy of the library would leak.
  EXPECT_EQ(fake_java::takeViolations(), Names{});
  EXPECT_EQ(fake_java::globallyReferencedHandlers(), Names{});
  EXPECT_EQ(fake_java::liveLocalRefs(), 0);
  // No registration outlives its test: nothing holds a component.
  EXPECT_EQ(fake_java::weaklyReferencedObjects(),
            fake_awt::hookClassBound() ? Names{fake_awt::kHookClassName} : Names{});
  // Every hook was removed, and with the last the toolkit listener.
  EXPECT_EQ(fake_awt::attachedHooks(), 0);
  EXPECT_FALSE(fake_awt::toolkitListenerInstalled());
  EXPECT_EQ(standInJawtSurfacesHeld(), 0);
  EXPECT_EQ(standInJawtLocksHeld(), 0);
  EXPECT_EQ(standInJawtInfosHeld(), 0);
}
