package strokelink.bench;

import java.awt.Component;
import java.awt.event.HierarchyListener;

/**
 * A heavyweight component with a native window (as the benchmark says), for
 * registrations without a window system. One that refuses hierarchy
 * listeners refuses the library's hook, as an AWT that cannot take it would:
 * its registration takes the window-level path.
 */
public final class BenchComponent extends Component {
  private static final long serialVersionUID = 1L;

  private final boolean refusesHook;

  public BenchComponent(boolean refusesHook) {
    this.refusesHook = refusesHook;
  }

  @Override
  public boolean isDisplayable() {
    return true;
  }

  @Override
  public boolean isLightweight() {
    return false;
  }

  @Override
  public synchronized void addHierarchyListener(HierarchyListener listener) {
    if (refusesHook) {
      throw new UnsupportedOperationException("no hierarchy listeners here");
    }
    super.addHierarchyListener(listener);
  }
}
