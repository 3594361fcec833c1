package strokelink.testhandlers;

import java.awt.AWTEvent;
import java.awt.Component;
import java.awt.Container;
import java.awt.EventQueue;
import java.awt.event.FocusEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.HierarchyListener;

/**
 * A component whose native life the test plays: whether it is displayable
 * (has a native window) and whether it is lightweight are the test's to say,
 * and the AWT's hierarchy events that announce a change are dispatched to it
 * and to its children the way the AWT dispatches them at addNotify and
 * removeNotify. A component can also refuse hierarchy listeners, as an AWT
 * that cannot take the library's hook would.
 */
public class TestComponent extends Container {
  private static final long serialVersionUID = 1L;

  private volatile boolean displayable;
  private final boolean lightweight;
  private final boolean refusesHierarchyListeners;

  public TestComponent(boolean lightweight, boolean refusesHierarchyListeners) {
    this.lightweight = lightweight;
    this.refusesHierarchyListeners = refusesHierarchyListeners;
  }

  /** A heavyweight component, displayable from the start. */
  public static TestComponent shown() {
    TestComponent component = new TestComponent(false, false);
    component.displayable = true;
    return component;
  }

  /** A heavyweight, displayable component that takes no hook. */
  public static TestComponent refusingHooks() {
    TestComponent component = new TestComponent(false, true);
    component.displayable = true;
    return component;
  }

  @Override
  public boolean isDisplayable() {
    return displayable;
  }

  @Override
  public boolean isLightweight() {
    return lightweight;
  }

  @Override
  public synchronized void addHierarchyListener(HierarchyListener listener) {
    if (refusesHierarchyListeners) {
      throw new UnsupportedOperationException("no hierarchy listeners here");
    }
    super.addHierarchyListener(listener);
  }

  /**
   * Makes it and its children displayable or not, and tells them; then lets
   * the event dispatch thread run what that queued (the library releases the
   * keys held when a window goes there).
   */
  public void setDisplayable(boolean now) throws Exception {
    setTreeDisplayable(this, now);
    announce(this, this);
    EventQueue.invokeAndWait(
        new Runnable() {
          @Override
          public void run() {}
        });
  }

  /** Tells it and its children that it has a new native window. */
  public void announceNewWindow() {
    announce(this, this);
  }

  private static void setTreeDisplayable(Component component, boolean now) {
    if (component instanceof TestComponent) {
      ((TestComponent) component).displayable = now;
    }
    if (component instanceof Container) {
      for (Component child : ((Container) component).getComponents()) {
        setTreeDisplayable(child, now);
      }
    }
  }

  private static void announce(Component component, Component changed) {
    component.dispatchEvent(
        new HierarchyEvent(
            component,
            HierarchyEvent.HIERARCHY_CHANGED,
            changed,
            changed.getParent(),
            HierarchyEvent.DISPLAYABILITY_CHANGED));
    if (component instanceof Container) {
      for (Component child : ((Container) component).getComponents()) {
        announce(child, changed);
      }
    }
  }

  /** The focus loss of a component to another (null: outside the application). */
  public static AWTEvent focusLost(Component from, Component to) {
    return new FocusEvent(from, FocusEvent.FOCUS_LOST, false, to);
  }
}
