package strokelink.x11test;

import java.awt.Canvas;
import java.awt.EventQueue;
import java.awt.event.HierarchyEvent;

/**
 * A canvas whose native window the test gives and takes, as the AWT does when
 * it creates and disposes a peer: the Xt fixture's widgets play the peers of
 * a headless VM, so the displayability and its hierarchy event are the
 * test's to make.
 */
final class StandInCanvas extends Canvas {
  private static final long serialVersionUID = 1L;

  private volatile boolean displayable;

  @Override
  public boolean isDisplayable() {
    return displayable;
  }

  /** As the AWT's addNotify: displayable, then the hierarchy listeners are told. */
  void gainWindow() {
    setDisplayable(true);
  }

  /**
   * As the AWT's removeNotify: the window is gone before the listeners are
   * told. Returns once the event dispatch thread ran what that queued (the
   * library releases the keys held at a window's loss there).
   */
  void loseWindow() throws Exception {
    setDisplayable(false);
    EventQueue.invokeAndWait(() -> {});
  }

  private void setDisplayable(boolean now) {
    displayable = now;
    dispatchEvent(new HierarchyEvent(this, HierarchyEvent.HIERARCHY_CHANGED, this, getParent(),
        HierarchyEvent.DISPLAYABILITY_CHANGED));
  }
}
