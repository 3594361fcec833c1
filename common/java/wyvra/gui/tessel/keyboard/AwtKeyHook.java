package wyvra.gui.tessel.keyboard;

import java.awt.AWTEvent;
import java.awt.Component;
import java.awt.Toolkit;
import java.awt.event.AWTEventListener;
import java.awt.event.FocusEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.HierarchyListener;
import java.awt.event.KeyEvent;
import java.lang.ref.WeakReference;

/**
 * The AWT side of the native library's registrations. The library defines
 * this class from the bytes it carries, in the class loader of its own
 * {@code NativeLibrary}, so that each copy of the library has a class of its
 * own, bound to its own code and unloaded with it.
 *
 * <p>One instance per registration is attached to the component as a
 * hierarchy listener. The component keeps it, and through it the handler,
 * exactly as long as the component keeps its other listeners: the library
 * holds neither strongly. It tells the library whenever the component gets
 * or loses its native window.
 *
 * <p>One more instance listens at the toolkit while any registered component
 * is displayable. Toolkit listeners see every key event before focus
 * traversal (which takes Tab) and input methods. It reports the presses and
 * releases whose target is a registered component or a lightweight component
 * inside it, each event once per registration, and the loss of the keyboard
 * focus by a registered component; it never consumes anything.
 *
 * <p>Kept to one class file without nested classes or lambdas.
 */
final class AwtKeyHook implements AWTEventListener, HierarchyListener {
  /** As many as the library's table has slots. */
  private static final int SLOTS = 100;

  /** The registrations' hooks by slot, weakly: only components keep hooks. */
  private static final WeakReference<?>[] hooks = new WeakReference<?>[SLOTS];
  /** One past the highest slot that holds a hook: where the event path's scans stop. */
  private static volatile int slotsInUse;

  /** The toolkit listener, installed while displayableHooks is above 0. */
  private static AwtKeyHook listener;
  private static int displayableHooks;

  private final Component component;
  /** Never read: held so that the handler lives as long as the component. */
  @SuppressWarnings("unused")
  private final Object handler;
  private final int slot;
  private final long serial;
  /** Whether the library was last told of a native window; guarded by this. */
  private boolean displayable;
  /** The key event last reported for this registration; read on the event thread only. */
  private WeakReference<AWTEvent> lastReported;

  private AwtKeyHook(Component component, Object handler, int slot, long serial) {
    this.component = component;
    this.handler = handler;
    this.slot = slot;
    this.serial = serial;
  }

  /** Attaches a registration's hook to the component and tells the library its window. */
  static AwtKeyHook install(Component component, Object handler, int slot, long serial) {
    AwtKeyHook hook = new AwtKeyHook(component, handler, slot, serial);
    synchronized (AwtKeyHook.class) {
      hooks[slot] = new WeakReference<AwtKeyHook>(hook);
      if (slot >= slotsInUse) {
        slotsInUse = slot + 1;
      }
    }
    component.addHierarchyListener(hook);
    hook.windowMayHaveChanged();
    return hook;
  }

  /** Detaches the hook; the library has already forgotten its registration. */
  void remove() {
    component.removeHierarchyListener(this);
    synchronized (this) {
      if (displayable) {
        displayable = false;
        countDisplayable(-1);
      }
    }
    synchronized (AwtKeyHook.class) {
      if (hooks[slot] != null && hooks[slot].get() == this) {
        hooks[slot] = null;
      }
      int inUse = slotsInUse;
      while (inUse > 0 && hooks[inUse - 1] == null) {
        inUse--;
      }
      slotsInUse = inUse;
    }
  }

  @Override
  public void hierarchyChanged(HierarchyEvent event) {
    if ((event.getChangeFlags() & HierarchyEvent.DISPLAYABILITY_CHANGED) != 0) {
      windowMayHaveChanged();
    }
  }

  /**
   * Tells the library the native window the component's keys now come
   * through: its own, or its heavyweight ancestor's for a lightweight
   * component; null when it has none. Serialised per hook, since the
   * component may be shown on one thread while it is registered on another.
   */
  private synchronized void windowMayHaveChanged() {
    boolean now = component.isDisplayable();
    Component heavyweight = now ? heavyweightOf(component) : null;
    windowChanged(slot, serial, heavyweight, heavyweight == component);
    if (now != displayable) {
      displayable = now;
      countDisplayable(now ? 1 : -1);
    }
  }

  private static synchronized void countDisplayable(int change) {
    displayableHooks += change;
    if (displayableHooks > 0 && listener == null) {
      listener = new AwtKeyHook(null, null, -1, 0);
      Toolkit.getDefaultToolkit()
          .addAWTEventListener(listener, AWTEvent.KEY_EVENT_MASK | AWTEvent.FOCUS_EVENT_MASK);
    } else if (displayableHooks == 0 && listener != null) {
      Toolkit.getDefaultToolkit().removeAWTEventListener(listener);
      listener = null;
    }
  }

  private static Component heavyweightOf(Component component) {
    Component heavyweight = component;
    while (heavyweight != null && heavyweight.isLightweight()) {
      heavyweight = heavyweight.getParent();
    }
    return heavyweight;
  }

  /** The first registration of the component, as the library's table orders them. */
  private static AwtKeyHook firstHookOf(Component component) {
    int inUse = slotsInUse;
    for (int slot = 0; slot < inUse; slot++) {
      WeakReference<?> reference = hooks[slot];
      Object hook = reference != null ? reference.get() : null;
      if (hook != null && ((AwtKeyHook) hook).component == component) {
        return (AwtKeyHook) hook;
      }
    }
    return null;
  }

  /**
   * Whether the key events of the focus owner go to this registration: the
   * owner is the component, or lies inside it with only lightweight
   * components on the way.
   */
  private boolean receivesKeysOf(Component owner) {
    for (Component c = owner; c != null; c = c.getParent()) {
      if (c == component) {
        return true;
      }
      if (!c.isLightweight()) {
        return false;
      }
    }
    return false;
  }

  @Override
  public void eventDispatched(AWTEvent event) {
    int id = event.getID();
    if ((id == KeyEvent.KEY_PRESSED || id == KeyEvent.KEY_RELEASED) && event instanceof KeyEvent) {
      reportKey((KeyEvent) event, id);
    } else if (id == FocusEvent.FOCUS_LOST && event instanceof FocusEvent) {
      reportFocusLost((FocusEvent) event);
    }
  }

  private static void reportKey(KeyEvent event, int id) {
    for (Component c = event.getComponent(); c != null; c = c.getParent()) {
      AwtKeyHook hook = firstHookOf(c);
      if (hook != null && hook.firstSighting(event)) {
        keyEvent(hook.slot, hook.serial, id, event);
      }
      if (!c.isLightweight()) {
        return;
      }
    }
  }

  /** False for an event already reported here (a key event dispatched again). */
  private boolean firstSighting(AWTEvent event) {
    if (lastReported != null && lastReported.get() == event) {
      return false;
    }
    lastReported = new WeakReference<AWTEvent>(event);
    return true;
  }

  private static void reportFocusLost(FocusEvent event) {
    Component opposite = event.getOppositeComponent();
    for (Component c = event.getComponent(); c != null; c = c.getParent()) {
      AwtKeyHook hook = firstHookOf(c);
      if (hook != null && (opposite == null || !hook.receivesKeysOf(opposite))) {
        focusLost(hook.slot, hook.serial);
      }
      if (!c.isLightweight()) {
        return;
      }
    }
  }

  private static native void keyEvent(int slot, long serial, int id, AWTEvent event);

  private static native void focusLost(int slot, long serial);

  private static native void windowChanged(
      int slot, long serial, Component heavyweight, boolean isComponent);
}
