// One key event through the Windows build's event paths, in the JDK's VM
// with a real Java handler, on the host build (the Win32 stand-in), each
// registration made through the library's own registration:
//  - windows/window_proc: a key message through keyWindowProc of a
//    registered window whose component refuses the AWT hook (the
//    window-level path: the table scan for the window, the filter, the
//    saved VM, the handler);
//  - windows/awt_event: the AWT path's native part, onAwtKeyEvent for the
//    registration of a component with the hook, with a KeyEvent that
//    carries the key message's MSG.
// Each with 1 registration and with a full table of 100, the measured one
// last, and beside the floor. Key-down and key-up alternate, one message per
// iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench_summary.h"
#include "bench_vm.h"
#include "common/deliveries_in_progress.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "common/registration.h"
#include "win32/host/host_window_lookup.h"
#include "win32/subclass.h"

namespace {

constexpr WPARAM kVkA = 'A';
constexpr unsigned kScanA = 0x1E;
constexpr jint kCodeA = 0x1E;
// lParam of the A key's key-down and key-up: repeat count 1, scan code, and
// for the key-up the previous-state and transition bits.
constexpr LPARAM kDownLParam = static_cast<LPARAM>(kScanA << 16 | 1u);
constexpr LPARAM kUpLParam = static_cast<LPARAM>(kScanA << 16 | 1u | 1u << 30 | 1u << 31);

JNIEnv* env = nullptr;
jobject emptyHandler = nullptr;
jobject countingHandler = nullptr;

// The measured registration's window, and the components registered for it
// on each path.
HostWindow target;
jobject windowLevelComponent = nullptr;
jobject hookedComponent = nullptr;
// As many registrations as an application with many dialogs open keeps.
constexpr int kManyRegistrations = 100;
// Registered ahead of it with many registrations live.
HostWindow fillerWindows[kManyRegistrations - 1];
jobject fillers[kManyRegistrations - 1];

int componentCalls = 0;
LRESULT CALLBACK componentProc(HWND, UINT, WPARAM, LPARAM) {
  ++componentCalls;
  return 0;
}

NativeWindowId idOf(HWND window) {
  return static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(window));
}

// A heavyweight component with the window, with or without the hook.
jobject componentWithWindow(bool refusesHook, HostWindow& window) {
  jobject component = newBenchComponent(refusesHook);
  hostWin32::setComponentWindow(env, component, &window);
  return component;
}

// The AWT's key events for the A key, carrying the MSG of a 64-bit runtime.
jobject pressEvent = nullptr;
jobject releaseEvent = nullptr;

void putLittleEndian(std::uint8_t* bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

jobject keyEventWithMessage(jint id, UINT message, LPARAM lParam) {
  jobject event = newKeyEvent(hookedComponent, id);
  std::uint8_t msg[48] = {};
  putLittleEndian(msg + 0, 0x0BADF00D, 8);  // hwnd: the frame's, not the component's
  putLittleEndian(msg + 8, message, 4);
  putLittleEndian(msg + 16, kVkA, 8);
  putLittleEndian(msg + 24, static_cast<std::uint64_t>(lParam), 8);
  jbyteArray data = env->NewByteArray(sizeof msg);
  env->SetByteArrayRegion(data, 0, sizeof msg, reinterpret_cast<const jbyte*>(msg));
  jclass awtEvent = env->FindClass("java/awt/AWTEvent");
  env->SetObjectField(event, env->GetFieldID(awtEvent, "bdata", "[B"), data);
  requireNoPendingException("setting a KeyEvent's native message");
  env->DeleteLocalRef(awtEvent);
  env->DeleteLocalRef(data);
  return event;
}

// Registers the component for handler behind registrations - 1 others, as
// an application registers; its registration, which the paths report to.
// Only the window-level path subclasses the window.
RegistrationId registerTarget(int registrations, jobject component, jobject handler,
                              bool windowLevel) {
  for (int i = 0; i < registrations - 1; ++i) {
    fillerWindows[i].proc = componentProc;
    registerComponent(env, fillers[i], emptyHandler);
  }
  target.proc = componentProc;
  registerComponent(env, component, handler);
  require((target.proc == keyWindowProc) == windowLevel,
          "the window is subclassed on the window-level path only");
  // The fillers take the slots ahead of it.
  const int slot = registrations - 1;
  TableGuard guard;
  const Registration& registration = registrationAt(slot);
  require(registration.component != nullptr && registration.keys != KeySource::kNone,
          "the measured registration comes last");
  return {slot, registration.serial};
}

void unregisterAll(jobject component) {
  unregisterComponent(env, component);
  for (jobject filler : fillers) unregisterComponent(env, filler);
  require(target.proc == componentProc, "the window is given back");
}

void tableLock(benchmark::State& state) {
  for (auto _ : state) {
    TableGuard guard;
  }
}

// The record of a handler call under way that unregistration waits for.
void deliveryRecord(benchmark::State& state) {
  for (auto _ : state) {
    DeliveryRecord record;
    beginDelivery(record, 1);
    endDelivery(record);
  }
}

void windowProc(benchmark::State& state) {
  registerTarget(static_cast<int>(state.range(0)), windowLevelComponent, emptyHandler, true);
  bool down = true;
  for (auto _ : state) {
    keyWindowProc(&target, down ? WM_KEYDOWN : WM_KEYUP, kVkA, down ? kDownLParam : kUpLParam);
    down = !down;
  }
  unregisterAll(windowLevelComponent);
}

void awtEvent(benchmark::State& state) {
  const RegistrationId registration =
      registerTarget(static_cast<int>(state.range(0)), hookedComponent, emptyHandler, false);
  const NativeWindowId window = idOf(&target);
  bool down = true;
  for (auto _ : state) {
    onAwtKeyEvent(env, registration, window, down ? kAwtKeyPressed : kAwtKeyReleased,
                  down ? pressEvent : releaseEvent);
    down = !down;
  }
  unregisterAll(hookedComponent);
}

// Each path, with either table, reports a press and a release of A to the
// registered component's handler, once each, the window-level path consumes
// the key messages, and no exception is left pending.
void checkPaths() {
  for (int registrations : {1, kManyRegistrations}) {
    registerTarget(registrations, windowLevelComponent, countingHandler, true);
    componentCalls = 0;
    require(keyWindowProc(&target, WM_KEYDOWN, kVkA, kDownLParam) == 0, "key-down consumed");
    require(keyWindowProc(&target, WM_KEYUP, kVkA, kUpLParam) == 0, "key-up consumed");
    requireNoPendingException("keyWindowProc");
    HandlerCounts counts = takeCounts(countingHandler);
    require(counts.presses == 1 && counts.releases == 1 && counts.lastCode == kCodeA,
            "keyWindowProc reports the press and the release of A");
    require(componentCalls == 0, "key messages never reach the component's procedure");
    unregisterAll(windowLevelComponent);

    const RegistrationId registration =
        registerTarget(registrations, hookedComponent, countingHandler, false);
    onAwtKeyEvent(env, registration, idOf(&target), kAwtKeyPressed, pressEvent);
    onAwtKeyEvent(env, registration, idOf(&target), kAwtKeyReleased, releaseEvent);
    requireNoPendingException("onAwtKeyEvent");
    counts = takeCounts(countingHandler);
    require(counts.presses == 1 && counts.releases == 1 && counts.lastCode == kCodeA,
            "onAwtKeyEvent reports the press and the release of A");
    unregisterAll(hookedComponent);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  env = startBenchVm();
  emptyHandler = newBenchHandler("EmptyHandler");
  countingHandler = newBenchHandler("CountingHandler");
  windowLevelComponent = componentWithWindow(true, target);
  hookedComponent = componentWithWindow(false, target);
  for (int i = 0; i < kManyRegistrations - 1; ++i) {
    fillers[i] = componentWithWindow(true, fillerWindows[i]);
  }
  pressEvent = keyEventWithMessage(kAwtKeyPressed, WM_KEYDOWN, kDownLParam);
  releaseEvent = keyEventWithMessage(kAwtKeyReleased, WM_KEYUP, kUpLParam);
  checkPaths();

  registerFloorBenchmark(emptyHandler);
  registerPartBenchmarks(emptyHandler);
  benchmark::RegisterBenchmark("part/table_lock", tableLock);
  benchmark::RegisterBenchmark("part/delivery_record", deliveryRecord);
  for (auto* benchmark : {benchmark::RegisterBenchmark("windows/window_proc", windowProc),
                          benchmark::RegisterBenchmark("windows/awt_event", awtEvent)}) {
    benchmark->ArgName("registrations")->Arg(1)->Arg(kManyRegistrations);
  }
  runAndSummarise(
      "Windows build (host, Win32 stand-in)",
      {{"floor: CallVoidMethod, cached method id", "floor"},
       {"keyWindowProc, 1 registration", "windows/window_proc/registrations:1"},
       {"keyWindowProc, 100 registrations (the window last)",
        "windows/window_proc/registrations:100"},
       {"  table scan of 99 entries (100 minus 1)", "windows/window_proc/registrations:100",
        "windows/window_proc/registrations:1"},
       {"onAwtKeyEvent (KeyEvent with MSG), 1 registration", "windows/awt_event/registrations:1"},
       {"onAwtKeyEvent (KeyEvent with MSG), 100 registrations",
        "windows/awt_event/registrations:100"},
       {"  100 minus 1 (the registration is named by its slot: no scan)",
        "windows/awt_event/registrations:100", "windows/awt_event/registrations:1"},
       {"part: ExceptionCheck", "part/exception_check"},
       {"part: GetEnv of an attached thread", "part/get_env"},
       {"part: table lock, acquired and released (host: a mutex)", "part/table_lock"},
       {"part: record of the call under way (begin and end)", "part/delivery_record"}});
  return 0;
}
