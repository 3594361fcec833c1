package wyvra.gui.tessel.keyboard;

import java.awt.AWTEvent;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Toolkit;
import java.awt.event.AWTEventListener;
import java.awt.event.FocusEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.HierarchyListener;
import java.awt.event.KeyEvent;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.Map;
import java.util.WeakHashMap;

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
 * or loses its native window. Whatever it changes on the component it
 * changes under the AWT's tree lock, where the AWT walks its listeners, so
 * that registering on any thread never disturbs the application's own
 * {@code setVisible} or {@code dispose} on another.
 *
 * <p>One more instance listens at the toolkit while any registered component
 * is displayable. Toolkit listeners see every key event before focus
 * traversal (which takes Tab) and input methods. It reports the presses and
 * releases whose target is a registered component or a lightweight component
 * inside it, each event once to the component's earliest registration, and
 * the move of the keyboard focus away from a registration that got keys; it
 * never consumes anything. Everything reaches the handler on the event dispatch
 * thread, the releases of a window's loss included.
 *
 * <p>Kept to one class file without nested classes or lambdas.
 */
final class AwtKeyHook implements AWTEventListener, HierarchyListener, Runnable {
  /**
   * Each registered component's earliest live registration; the later ones
   * follow it through {@link #next}, in the order the library made them.
   * Weak on both sides: only the component keeps its hooks. Guarded by
   * AwtKeyHook.class; a lookup costs the same however many are registered.
   */
  private static final Map<Component, WeakReference<AwtKeyHook>> earliest =
      new WeakHashMap<Component, WeakReference<AwtKeyHook>>();

  /** The toolkit listener, installed while displayableHooks is above 0. */
  private static AwtKeyHook listener;
  private static int displayableHooks;

  private final Component component;
  /** Never read: held so that the handler lives as long as the component. */
  @SuppressWarnings("unused")
  private final Object handler;
  private final int slot;
  private final long serial;
  /** The component's next later registration; guarded by AwtKeyHook.class. */
  private AwtKeyHook next;
  /** Whether the library was last told of a native window; guarded by this. */
  private boolean displayable;
  /** Set once the library forgot the registration; guarded by this. */
  private boolean removed;
  /** A release of the held keys waits on the event queue; guarded by this. */
  private boolean releaseQueued;
  /** The registrations that got keys since the focus last left them; the event thread's. */
  private static final ArrayList<WeakReference<AwtKeyHook>> keyedHooks =
      new ArrayList<WeakReference<AwtKeyHook>>();
  /** Whether this registration is among them; the event thread's. */
  private boolean keyed;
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
    synchronized (component.getTreeLock()) {
      component.addHierarchyListener(hook);
      hook.link();
      hook.windowMayHaveChanged();
    }
    return hook;
  }

  /** Detaches the hook; the library has already forgotten its registration. */
  void remove() {
    synchronized (component.getTreeLock()) {
      component.removeHierarchyListener(this);
      synchronized (this) {
        removed = true;
        if (displayable) {
          displayable = false;
          countDisplayable(-1);
        }
      }
    }
    unlink();
  }

  /** Takes the hook's place among the component's registrations, by serial. */
  private void link() {
    synchronized (AwtKeyHook.class) {
      AwtKeyHook first = earliestOf(component);
      if (first == null || serial < first.serial) {
        next = first;
        earliest.put(component, new WeakReference<AwtKeyHook>(this));
        return;
      }
      AwtKeyHook before = first;
      while (before.next != null && before.next.serial < serial) {
        before = before.next;
      }
      next = before.next;
      before.next = this;
    }
  }

  private void unlink() {
    synchronized (AwtKeyHook.class) {
      AwtKeyHook first = earliestOf(component);
      if (first == this) {
        if (next == null) {
          earliest.remove(component);
        } else {
          earliest.put(component, new WeakReference<AwtKeyHook>(next));
        }
      } else {
        for (AwtKeyHook before = first; before != null; before = before.next) {
          if (before.next == this) {
            before.next = next;
            break;
          }
        }
      }
      next = null;
    }
  }

  /** The component's earliest registration, or null; with AwtKeyHook.class held. */
  private static AwtKeyHook earliestOf(Component component) {
    WeakReference<AwtKeyHook> reference = earliest.get(component);
    return reference != null ? reference.get() : null;
  }

  private static AwtKeyHook earliestHookOf(Component component) {
    synchronized (AwtKeyHook.class) {
      return earliestOf(component);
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
   * component; null when it has none. Runs under the tree lock, as the AWT
   * sends hierarchy events, so the component's displayability holds still.
   */
  private synchronized void windowMayHaveChanged() {
    if (removed) {
      return;
    }
    boolean now = component.isDisplayable();
    Component heavyweight = now ? heavyweightOf(component) : null;
    windowChanged(slot, serial, heavyweight, heavyweight == component);
    if (!now && displayable && !releaseQueued) {
      // The window went on whatever thread disposed it: the held keys are
      // released on the event dispatch thread, after the keys before them.
      releaseQueued = true;
      EventQueue.invokeLater(this);
    }
    if (now != displayable) {
      displayable = now;
      countDisplayable(now ? 1 : -1);
    }
  }

  /** Releases the keys held when the window went, on the event dispatch thread. */
  @Override
  public void run() {
    synchronized (this) {
      releaseQueued = false;
    }
    focusLost(slot, serial);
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
      releaseAllBut(((FocusEvent) event).getOppositeComponent());
    } else if (id == FocusEvent.FOCUS_GAINED && event instanceof FocusEvent) {
      releaseAllBut(((FocusEvent) event).getComponent());
    }
  }

  private static void reportKey(KeyEvent event, int id) {
    for (Component c = event.getComponent(); c != null; c = c.getParent()) {
      AwtKeyHook hook = earliestHookOf(c);
      if (hook != null && hook.firstSighting(event)) {
        hook.noteKeyed();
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

  /** Joins the registrations that got a key since the focus last left them. */
  private void noteKeyed() {
    if (!keyed) {
      keyed = true;
      keyedHooks.add(new WeakReference<AwtKeyHook>(this));
    }
  }

  /**
   * The focus went to owner (null: out of the application): every
   * registration that got keys and does not receive owner's releases them.
   * Asked of the registrations that got keys, not of the component that lost
   * the focus: that one may no longer be inside them (moved to another
   * container, removed) by the time its focus loss is dispatched.
   */
  private static void releaseAllBut(Component owner) {
    for (int i = keyedHooks.size() - 1; i >= 0; i--) {
      AwtKeyHook hook = keyedHooks.get(i).get();
      if (hook != null && owner != null && hook.receivesKeysOf(owner)) {
        continue;
      }
      keyedHooks.remove(i);
      if (hook != null) {
        hook.keyed = false;
        focusLost(hook.slot, hook.serial);
      }
    }
  }

  private static native void keyEvent(int slot, long serial, int id, AWTEvent event);

  private static native void focusLost(int slot, long serial);

  private static native void windowChanged(
      int slot, long serial, Component heavyweight, boolean isComponent);
}
