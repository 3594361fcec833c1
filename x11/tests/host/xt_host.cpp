/*
 * Plays an Xt-based AWT for host tests: one Xt application context opened for threads, widgets in
 * shells of their own, and a JAWT whose surface and AWT locks all take Xt's application lock.
 * giveWidget fills a free slot of a fixed table with a weak reference to the component and its
 * widget's window; getSurface finds the slot by IsSameObject, and getInfo goes back from a surface
 * to its slot through the surface's target. Key and focus events are built here and dispatched at
 * once through XtDispatchEvent. The other calls use app and xtDisplay, which only a successful
 * open sets.
 */
#include "xt_host.h"

// clang-format off
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <jawt_md.h>
// clang-format on

#include <mutex>
#include <utility>

#include "common/jawt_binding.h"
#include "x11/awt_toolkit.h"

namespace {

// Once all kPeers slots are taken, giveWidget gives a further component nothing, and getSurface
// returns null for it.
constexpr int kPeers = 16;

// A component's native window as the interface hands it out.
struct Peer {
  jweak component;
  JAWT_X11DrawingSurfaceInfo x11;
  JAWT_DrawingSurfaceInfo info;
  JAWT_DrawingSurface surface;
};

XtAppContext app;
Display* xtDisplay;
std::mutex peersLock;
Peer peers[kPeers];

std::mutex lockHookLock;
std::function<void()> lockHook;

// The hook is copied under its own mutex and run before XtAppLock, so it never runs under Xt's
// lock and onAwtLock can replace it meanwhile.
void lockApp() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> guard(lockHookLock);
    hook = lockHook;
  }
  if (hook) hook();
  XtAppLock(app);
}

// Returns 0: no change flags and no error, so every Lock succeeds.
jint JNICALL lockSurface(JAWT_DrawingSurface*) {
  lockApp();
  return 0;
}
void JNICALL unlockSurface(JAWT_DrawingSurface*) { XtAppUnlock(app); }
void JNICALL lockAwt(JNIEnv*) { lockApp(); }
void JNICALL unlockAwt(JNIEnv*) { XtAppUnlock(app); }

JAWT_DrawingSurfaceInfo* JNICALL getInfo(JAWT_DrawingSurface* surface) {
  // The target holds the slot's address, set by giveWidget, not a Java object.
  return &static_cast<Peer*>(static_cast<void*>(surface->target))->info;
}
void JNICALL freeInfo(JAWT_DrawingSurfaceInfo*) {}

JAWT_DrawingSurface* JNICALL getSurface(JNIEnv* env, jobject component) {
  std::lock_guard<std::mutex> guard(peersLock);
  for (Peer& peer : peers) {
    if (peer.component != nullptr && env->IsSameObject(peer.component, component)) {
      return &peer.surface;
    }
  }
  return nullptr;
}
void JNICALL freeSurface(JAWT_DrawingSurface*) {}

XEvent eventOf(Widget widget, int type) {
  XEvent event{};
  event.xany.type = type;
  event.xany.display = xtDisplay;
  event.xany.window = XtWindow(widget);
  return event;
}

}  // namespace

jboolean getAwt(JNIEnv*, JAWT* awt) {
  awt->GetDrawingSurface = getSurface;
  awt->FreeDrawingSurface = freeSurface;
  awt->Lock = lockAwt;
  awt->Unlock = unlockAwt;
  return JNI_TRUE;
}

bool awtMayUseXt(JNIEnv*) { return true; }

namespace xtHost {

bool open() {
  if (xtDisplay != nullptr) return true;
  // XInitThreads comes before any other Xlib call; XtToolkitThreadInitialize makes XtAppLock
  // usable.
  if (!XInitThreads() || !XtToolkitThreadInitialize()) return false;
  XtToolkitInitialize();
  app = XtCreateApplicationContext();
  int argc = 0;
  xtDisplay = XtOpenDisplay(app, nullptr, "xthost", "XtHost", nullptr, 0, &argc, nullptr);
  return xtDisplay != nullptr;
}

Display* display() { return xtDisplay; }

Widget newWidget(const char* name) {
  Arg size[] = {{const_cast<char*>(XtNwidth), 40}, {const_cast<char*>(XtNheight), 40}};
  Widget shell = XtAppCreateShell(name, "XtHost", applicationShellWidgetClass, xtDisplay, size,
                                  XtNumber(size));
  Widget widget = XtCreateManagedWidget("canvas", widgetClass, shell, size, XtNumber(size));
  XtRealizeWidget(shell);
  // The window exists on the server before the widget is handed out.
  XSync(xtDisplay, False);
  return widget;
}

void giveWidget(JNIEnv* env, jobject component, Widget widget) {
  std::lock_guard<std::mutex> guard(peersLock);
  for (Peer& peer : peers) {
    if (peer.component != nullptr) continue;
    peer.component = env->NewWeakGlobalRef(component);
    peer.x11.display = xtDisplay;
    peer.x11.drawable = XtWindow(widget);
    peer.info.platformInfo = &peer.x11;
    peer.info.ds = &peer.surface;
    // getInfo casts this back to the slot.
    peer.surface.target = static_cast<jobject>(static_cast<void*>(&peer));
    peer.surface.Lock = lockSurface;
    peer.surface.GetDrawingSurfaceInfo = getInfo;
    peer.surface.FreeDrawingSurfaceInfo = freeInfo;
    peer.surface.Unlock = unlockSurface;
    return;
  }
}

void forgetComponents(JNIEnv* env) {
  std::lock_guard<std::mutex> guard(peersLock);
  for (Peer& peer : peers) {
    if (peer.component != nullptr) env->DeleteWeakGlobalRef(peer.component);
    // An empty slot is free for giveWidget again.
    peer = Peer{};
  }
}

void dispatchKey(Widget widget, unsigned keycode, bool press) {
  XEvent event = eventOf(widget, press ? KeyPress : KeyRelease);
  event.xkey.root = DefaultRootWindow(xtDisplay);
  event.xkey.keycode = keycode;
  event.xkey.same_screen = True;
  XtDispatchEvent(&event);
}

void dispatchFocusOut(Widget widget) {
  XEvent event = eventOf(widget, FocusOut);
  event.xfocus.mode = NotifyNormal;
  event.xfocus.detail = NotifyNonlinear;
  XtDispatchEvent(&event);
}

// your_event_mask is this connection's own mask, so it shows what Xt's handlers selected.
long selectedEvents(Widget widget) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(xtDisplay, XtWindow(widget), &attributes);
  return attributes.your_event_mask;
}

void onAwtLock(std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(lockHookLock);
  lockHook = std::move(hook);
}

}  // namespace xtHost
