// One key event through the X11 build's event paths, in the JDK's VM with a
// real Java handler, on a real X server (run it under an Xvfb):
//  - x11/xt_dispatch: a crafted key event dispatched by Xt (XtDispatchEvent)
//    to a registered widget: the library's Xt handler, then the
//    application's own; and x11/xt_dispatch_alone, the same dispatch to a
//    widget the library never saw, which has only the application's handler;
//  - x11/awt_event: the AWT path's native part, onAwtKeyEvent with a
//    KeyEvent whose rawCode holds the X keycode.
// Each with 1 registration and with a full table of 100, the registered
// component last, and beside the floor. Presses and releases alternate, one
// event per iteration.
//
// The library's sources are built into this program (as into
// libstrokelink.so); the AWT Native Interface is the tests' stand-in, bound
// to the program's own Xt widgets and window, and the AWT is headless, so
// registration takes the Xt path for a widget's window and the AWT path for
// a window Xt does not know.
#include "x11/x11_headers.h"  // first: it renames Xlib's KeyCode
// clang-format off
#include <X11/Shell.h>
#include <X11/StringDefs.h>
// clang-format on
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_summary.h"
#include "bench_vm.h"
#include "common/awt_key_hook.h"
#include "common/native_library_entry_points.h"
#include "x11/handler_map.h"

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

JNIEnv* env = nullptr;
jobject emptyHandler = nullptr;
jobject countingHandler = nullptr;

XtAppContext app;
Display* display = nullptr;
Widget registeredWidget;  // the library's Xt path
Widget bareWidget;        // never registered: Xt's dispatch alone
Window plainWindow;       // no widget: the library's AWT path
jobject widgetCanvas = nullptr;
jobject windowCanvas = nullptr;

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

XEvent keyEvent(Window window, int type) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = kKeycodeA;
  event.xkey.same_screen = True;
  return event;
}

jobject keyEventWithRawCode(jobject component, jint id) {
  jobject event = newKeyEvent(component, id);
  jclass type = env->FindClass("java/awt/event/KeyEvent");
  env->SetLongField(event, env->GetFieldID(type, "rawCode", "J"), kKeycodeA);
  requireNoPendingException("setting a KeyEvent's rawCode");
  env->DeleteLocalRef(type);
  return event;
}
jobject pressEvent = nullptr;
jobject releaseEvent = nullptr;

// Registrations ahead of the component's when the table is full: keys that
// no event ever carries.
Widget fillerWidget(int i) { return reinterpret_cast<Widget>(static_cast<std::uintptr_t>(i + 1)); }
Window fillerWindow(int i) { return static_cast<Window>(i + 1); }

// Registers the component through the entry point, behind registrations - 1
// others.
void registerBehind(int registrations, jobject component, jobject handler) {
  {
    HandlerMapLock lock;
    for (int i = 0; i < registrations - 1; ++i) {
      require(addHandlerForWidget(fillerWidget(i), env->NewGlobalRef(emptyHandler)) ==
                  Added::kFirstForKey,
              "a free table entry");
    }
  }
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler(env, nullptr, component,
                                                                       handler);
  requireNoPendingException("registration");
  if (registrations == kHandlerMapSize) {
    HandlerMapLock lock;
    require(addHandlerForWindow(fillerWindow(0), nullptr) == Added::kNothing,
            "the component is the last of a full table");
  }
}

void unregisterAll(jobject component) {
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler(env, nullptr, component,
                                                                         nullptr);
  HandlerMapLock lock;
  for (int i = 0; i < kHandlerMapSize - 1; ++i) {
    if (HandlerRef handler = getHandlerForWidget(env, fillerWidget(i))) {
      env->DeleteGlobalRef(handler);
    }
    removeHandlerForWidget(fillerWidget(i));
  }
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
  registerBehind(static_cast<int>(state.range(0)), widgetCanvas, emptyHandler);
  dispatchAlternately(state, registeredWidget);
  unregisterAll(widgetCanvas);
}

void xtDispatchAlone(benchmark::State& state) { dispatchAlternately(state, bareWidget); }

void awtEvent(benchmark::State& state) {
  registerBehind(static_cast<int>(state.range(0)), windowCanvas, emptyHandler);
  const auto window = static_cast<NativeWindowId>(plainWindow);
  bool down = true;
  for (auto _ : state) {
    onAwtKeyEvent(env, nullptr, window, down ? kAwtKeyPressed : kAwtKeyReleased,
                  down ? pressEvent : releaseEvent);
    down = !down;
  }
  unregisterAll(windowCanvas);
}

// Before anything is timed: with either table, each path reports a press and
// a release of A (code 30) once each, Xt hands both events on to the
// application's handler, and no exception is left pending; the bare widget
// gets its events too.
void checkPaths() {
  for (int registrations : {1, kHandlerMapSize}) {
    registerBehind(registrations, widgetCanvas, countingHandler);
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
    unregisterAll(widgetCanvas);

    registerBehind(registrations, windowCanvas, countingHandler);
    const auto window = static_cast<NativeWindowId>(plainWindow);
    onAwtKeyEvent(env, nullptr, window, kAwtKeyPressed, pressEvent);
    onAwtKeyEvent(env, nullptr, window, kAwtKeyReleased, releaseEvent);
    requireNoPendingException("onAwtKeyEvent");
    counts = takeCounts(countingHandler);
    require(counts.presses == 1 && counts.releases == 1 && counts.lastCode == kCodeA,
            "the AWT path reports the press and the release of A");
    unregisterAll(windowCanvas);
  }
  applicationCalls = 0;
  XEvent press = keyEvent(XtWindow(bareWidget), KeyPress);
  XtDispatchEvent(&press);
  require(applicationCalls == 1, "Xt dispatches a crafted event to the bare widget");
  require(takeCounts(countingHandler).presses == 0, "nothing reports the bare widget's keys");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  env = startBenchVm();
  emptyHandler = newBenchHandler("EmptyHandler");
  countingHandler = newBenchHandler("CountingHandler");
  openXt();
  widgetCanvas = newCanvas();
  windowCanvas = newCanvas();
  const auto displayId = static_cast<jlong>(reinterpret_cast<std::intptr_t>(display));
  require(Java_strokelink_x11test_StandInJawt_bind(env, nullptr, widgetCanvas, displayId,
                                                   static_cast<jlong>(XtWindow(registeredWidget))),
          "binding a canvas to the registered widget");
  require(Java_strokelink_x11test_StandInJawt_bind(env, nullptr, windowCanvas, displayId,
                                                   static_cast<jlong>(plainWindow)),
          "binding a canvas to the plain window");
  pressEvent = keyEventWithRawCode(windowCanvas, kAwtKeyPressed);
  releaseEvent = keyEventWithRawCode(windowCanvas, kAwtKeyReleased);
  checkPaths();

  registerFloorBenchmark(emptyHandler);
  benchmark::RegisterBenchmark("x11/xt_dispatch_alone", xtDispatchAlone);
  for (auto* benchmark : {benchmark::RegisterBenchmark("x11/xt_dispatch", xtDispatch),
                          benchmark::RegisterBenchmark("x11/awt_event", awtEvent)}) {
    benchmark->ArgName("registrations")->Arg(1)->Arg(kHandlerMapSize);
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
       {"  table scan of 99 entries (100 minus 1)", "x11/awt_event/registrations:100",
        "x11/awt_event/registrations:1"}});
  return 0;
}
