// One key event through the X11 build's event paths, in the JDK's VM with a
// real Java handler, on a real X server (run it under an Xvfb):
//  - x11/xt_dispatch: a crafted key event dispatched by Xt (XtDispatchEvent)
//    to a registered widget: the library's Xt handler, then the
//    application's own; and x11/xt_dispatch_alone, the same dispatch to a
//    widget the library never saw, which has only the application's handler;
//  - x11/awt_event: the AWT path's native part, onAwtKeyEvent for the
//    registration of a component with the AWT hook, with a KeyEvent whose
//    rawCode holds the X keycode.
// Each with 1 registration and with a full table of 100, the measured one
// last, and beside the floor. Presses and releases alternate, one event per
// iteration. Both paths ask before each key whether the server's keymap
// changed (a change is counted as Xlib reads it); part/keymap_check is that
// question alone, when nothing changed, as in every timed event.
//
// The library's code is linked into this program (as into libstrokelink.so)
// and every registration goes through its own registration; the AWT Native
// Interface is the tests' stand-in, bound to the program's own Xt widget and
// window, and the AWT is headless. The widget's component refuses the hook,
// as the Xt-based AWTs' runtimes cannot define it: its registration takes the
// Xt path. The window's component takes the hook; Xt does not know the
// window, so its registration takes the AWT path. The program plays the
// Xt-based AWT's toolkit too (awtMayUseXt), since the VM's is headless.
#include "x11/x11_headers.h"  // first: it renames Xlib's KeyCode
// clang-format off
#include <X11/Shell.h>
#include <X11/StringDefs.h>
// clang-format on
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench_summary.h"
#include "bench_vm.h"
#include "common/key_delivery.h"
#include "common/platform.h"
#include "common/registration.h"
#include "x11/awt_toolkit.h"
#include "x11/keycode_map.h"

extern "C" {
// The stand-in libjawt.so's binding of a component to a drawable.
JNIEXPORT jboolean JNICALL Java_strokelink_x11test_StandInJawt_bind(JNIEnv* env, jclass,
                                                                    jobject component,
                                                                    jlong display, jlong drawable);
}

namespace {

// The A key on either keycode numbering, and its code.
constexpr unsigned kKeycodeA = 38;
constexpr jint kCodeA = 30;
// The Home key on the XFree86 numbering, and its code.
constexpr unsigned kXFree86KeycodeHome = 97;
constexpr jint kCodeHome = 89;

JNIEnv* env = nullptr;
jobject emptyHandler = nullptr;
jobject countingHandler = nullptr;

XtAppContext app;
Display* display = nullptr;
Widget registeredWidget;            // the library's Xt path
Widget bareWidget;                  // never registered: Xt's dispatch alone
Window plainWindow;                 // no widget: the library's AWT path
jobject widgetComponent = nullptr;  // refuses the hook
jobject windowComponent = nullptr;  // takes the hook
// As many registrations as an application with many dialogs open keeps.
constexpr int kManyRegistrations = 100;
// Registered ahead of the measured one with many registrations live: components
// with the hook and no window JAWT knows.
jobject fillers[kManyRegistrations - 1];

// The application's own handler on both widgets, at the tail like AWT's.
long applicationCalls = 0;
void applicationHandler(Widget, XtPointer, XEvent*, Boolean*) { ++applicationCalls; }

Widget newWidget(const char* name) {
  Arg size[] = {{const_cast<char*>(XtNwidth), 200}, {const_cast<char*>(XtNheight), 100}};
  Widget shell = XtAppCreateShell(name, "StrokelinkBench", applicationShellWidgetClass, display,
                                  size, XtNumber(size));
  Widget widget = XtCreateManagedWidget(name, widgetClass, shell, size, XtNumber(size));
  XtAddEventHandler(widget, KeyPressMask | KeyReleaseMask, True, applicationHandler, nullptr);
  XtRealizeWidget(shell);
  return widget;
}

void openXt() {
  // Only this thread uses Xt and Xlib, so neither is asked for its thread
  // locks: they would add the same to both dispatches and blur the
  // difference.
  XtToolkitInitialize();
  app = XtCreateApplicationContext();
  int argc = 0;
  display =
      XtOpenDisplay(app, nullptr, "strokelinkbench", "StrokelinkBench", nullptr, 0, &argc, nullptr);
  require(display != nullptr, "a connection to the X server (DISPLAY)");
  registeredWidget = newWidget("registered");
  bareWidget = newWidget("bare");
  plainWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
  XSync(display, False);
}

XEvent keyEvent(Window window, int type, unsigned keycode = kKeycodeA) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = keycode;
  event.xkey.same_screen = True;
  return event;
}

jobject keyEventWithRawCode(jobject component, jint id, unsigned keycode = kKeycodeA) {
  jobject event = newKeyEvent(component, id);
  jclass type = env->FindClass("java/awt/event/KeyEvent");
  env->SetLongField(event, env->GetFieldID(type, "rawCode", "J"), keycode);
  requireNoPendingException("setting a KeyEvent's rawCode");
  env->DeleteLocalRef(type);
  return event;
}
jobject pressEvent = nullptr;
jobject releaseEvent = nullptr;

// Registers the component for handler behind registrations - 1 others, as
// an application registers; its registration, which the paths report to.
RegistrationId registerTarget(int registrations, jobject component, jobject handler) {
  for (int i = 0; i < registrations - 1; ++i) registerComponent(env, fillers[i], emptyHandler);
  registerComponent(env, component, handler);
  requireNoPendingException("registration");
  const int slot = firstSlotOfComponent(env, component);
  require(slot == registrations - 1, "the measured registration comes last");
  TableGuard guard;
  return {slot, registrationAt(slot).serial};
}

void unregisterAll(jobject component) {
  unregisterComponent(env, component);
  for (jobject filler : fillers) unregisterComponent(env, filler);
  require(firstSlotOfComponent(env, component) < 0, "the registration is gone");
}
void dispatchAlternately(benchmark::State& state, Widget widget) {
  const XEvent press = keyEvent(XtWindow(widget), KeyPress);
  const XEvent release = keyEvent(XtWindow(widget), KeyRelease);
  bool down = true;
  for (auto _ : state) {
    XEvent event = down ? press : release;
    XtDispatchEvent(&event);
    down = !down;
  }
}

void xtDispatch(benchmark::State& state) {
  registerTarget(static_cast<int>(state.range(0)), widgetComponent, emptyHandler);
  dispatchAlternately(state, registeredWidget);
  unregisterAll(widgetComponent);
}

void xtDispatchAlone(benchmark::State& state) { dispatchAlternately(state, bareWidget); }

void keymapCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(keycodeMapStale());
}

void awtEvent(benchmark::State& state) {
  const RegistrationId registration =
      registerTarget(static_cast<int>(state.range(0)), windowComponent, emptyHandler);
  const auto window = static_cast<NativeWindowId>(plainWindow);
  bool down = true;
  for (auto _ : state) {
    onAwtKeyEvent(env, registration, window, down ? kAwtKeyPressed : kAwtKeyReleased,
                  down ? pressEvent : releaseEvent);
    down = !down;
  }
  unregisterAll(windowComponent);
}

// Before anything is timed: with either table, each path reports a press and
// a release of A (code 30) once each, Xt hands both events on to the
// application's handler, and no exception is left pending; the bare widget
// gets its events too.
void checkPaths() {
  for (int registrations : {1, kManyRegistrations}) {
    registerTarget(registrations, widgetComponent, countingHandler);
    require(registrationOfWindow(
                static_cast<NativeWindowId>(reinterpret_cast<std::intptr_t>(registeredWidget)))
                .keysFromWindow,
            "the widget is hooked and reports its own keys");
    applicationCalls = 0;
    XEvent press = keyEvent(XtWindow(registeredWidget), KeyPress);
    XEvent release = keyEvent(XtWindow(registeredWidget), KeyRelease);
    XtDispatchEvent(&press);
    XtDispatchEvent(&release);
    requireNoPendingException("the Xt dispatch");
    HandlerCounts counts = takeCounts(countingHandler);
    require(counts.presses == 1 && counts.releases == 1 && counts.lastCode == kCodeA,
            "the Xt path reports the press and the release of A");
    require(applicationCalls == 2, "the Xt path hands the events on to the application");
    unregisterAll(widgetComponent);

    const RegistrationId registration =
        registerTarget(registrations, windowComponent, countingHandler);
    const auto window = static_cast<NativeWindowId>(plainWindow);
    onAwtKeyEvent(env, registration, window, kAwtKeyPressed, pressEvent);
    onAwtKeyEvent(env, registration, window, kAwtKeyReleased, releaseEvent);
    requireNoPendingException("onAwtKeyEvent");
    counts = takeCounts(countingHandler);
    require(counts.presses == 1 && counts.releases == 1 && counts.lastCode == kCodeA,
            "the AWT path reports the press and the release of A");
    unregisterAll(windowComponent);
  }
  applicationCalls = 0;
  XEvent press = keyEvent(XtWindow(bareWidget), KeyPress);
  XtDispatchEvent(&press);
  require(applicationCalls == 1, "Xt dispatches a crafted event to the bare widget");
  require(takeCounts(countingHandler).presses == 0, "nothing reports the bare widget's keys");
}

bool loadKeycodes(const char* numbering) {
  const std::string command = std::string("setxkbmap -keycodes ") + numbering +
                              " -print | xkbcomp -w 0 - \"$DISPLAY\" >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The question each path asks before a key is a live one: once the server
// takes the XFree86 keycodes, both paths report Home, at its new keycode,
// with Home's code, without a new registration.
void checkKeymapFollowed() {
  const RegistrationId registration = registerTarget(1, windowComponent, countingHandler);
  registerComponent(env, widgetComponent, countingHandler);
  require(!keycodeMapStale(), "the map is fresh after registration");
  require(loadKeycodes("xfree86"), "loading the XFree86 keycodes");
  XSync(display, False);  // Xlib reads the server's notifications, as the AWT's loop would
  require(keycodeMapStale(), "the keymap change is seen");
  XEvent press = keyEvent(XtWindow(registeredWidget), KeyPress, kXFree86KeycodeHome);
  XtDispatchEvent(&press);
  HandlerCounts counts = takeCounts(countingHandler);
  require(counts.presses == 1 && counts.lastCode == kCodeHome,
          "the Xt path reports Home at its XFree86 keycode");
  jobject home = keyEventWithRawCode(windowComponent, kAwtKeyPressed, kXFree86KeycodeHome);
  onAwtKeyEvent(env, registration, static_cast<NativeWindowId>(plainWindow), kAwtKeyPressed, home);
  env->DeleteGlobalRef(home);
  requireNoPendingException("onAwtKeyEvent after the keymap change");
  counts = takeCounts(countingHandler);
  require(counts.presses == 1 && counts.lastCode == kCodeHome,
          "the AWT path reports Home at its XFree86 keycode");
  require(loadKeycodes("evdev"), "loading the evdev keycodes again");
  XSync(display, False);
  require(keycodeMapStale(), "the change back is seen");
  unregisterComponent(env, widgetComponent);
  unregisterAll(windowComponent);
  // What is timed runs on the server's own keycodes, read again at registration.
  registerTarget(1, windowComponent, emptyHandler);
  require(!keycodeMapStale() && keyCodeForXKeycode(kKeycodeA) == kCodeA,
          "the map is read again at registration");
  unregisterAll(windowComponent);
}

}  // namespace

bool awtMayUseXt(JNIEnv* /*env*/) { return true; }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  env = startBenchVm();
  emptyHandler = newBenchHandler("EmptyHandler");
  countingHandler = newBenchHandler("CountingHandler");
  openXt();
  widgetComponent = newBenchComponent(true);
  windowComponent = newBenchComponent(false);
  for (jobject& filler : fillers) filler = newBenchComponent(false);
  const auto displayId = static_cast<jlong>(reinterpret_cast<std::intptr_t>(display));
  require(Java_strokelink_x11test_StandInJawt_bind(env, nullptr, widgetComponent, displayId,
                                                   static_cast<jlong>(XtWindow(registeredWidget))),
          "binding a canvas to the registered widget");
  require(Java_strokelink_x11test_StandInJawt_bind(env, nullptr, windowComponent, displayId,
                                                   static_cast<jlong>(plainWindow)),
          "binding a canvas to the plain window");
  pressEvent = keyEventWithRawCode(windowComponent, kAwtKeyPressed);
  releaseEvent = keyEventWithRawCode(windowComponent, kAwtKeyReleased);
  checkPaths();
  checkKeymapFollowed();

  registerFloorBenchmark(emptyHandler);
  benchmark::RegisterBenchmark("x11/xt_dispatch_alone", xtDispatchAlone);
  benchmark::RegisterBenchmark("part/keymap_check", keymapCheck);
  for (auto* benchmark : {benchmark::RegisterBenchmark("x11/xt_dispatch", xtDispatch),
                          benchmark::RegisterBenchmark("x11/awt_event", awtEvent)}) {
    benchmark->ArgName("registrations")->Arg(1)->Arg(kManyRegistrations);
  }
  runAndSummarise(
      "X11 build (Xt and AWT paths, on the X server of DISPLAY)",
      {{"floor: CallVoidMethod, cached method id", "floor"},
       {"XtDispatchEvent to a widget without the library", "x11/xt_dispatch_alone"},
       {"XtDispatchEvent to a registered widget, 1 registration",
        "x11/xt_dispatch/registrations:1"},
       {"  library's share (registered minus without)", "x11/xt_dispatch/registrations:1",
        "x11/xt_dispatch_alone"},
       {"XtDispatchEvent to a registered widget, 100 registrations",
        "x11/xt_dispatch/registrations:100"},
       {"  library's share (registered minus without)", "x11/xt_dispatch/registrations:100",
        "x11/xt_dispatch_alone"},
       {"  table scan of 99 entries (100 minus 1)", "x11/xt_dispatch/registrations:100",
        "x11/xt_dispatch/registrations:1"},
       {"onAwtKeyEvent (KeyEvent with rawCode), 1 registration", "x11/awt_event/registrations:1"},
       {"onAwtKeyEvent (KeyEvent with rawCode), 100 registrations",
        "x11/awt_event/registrations:100"},
       {"  100 minus 1 (the registration is named by its slot: no scan)",
        "x11/awt_event/registrations:100", "x11/awt_event/registrations:1"},
       {"keymap change check alone (part of each event)", "part/keymap_check"}});
  return 0;
}
