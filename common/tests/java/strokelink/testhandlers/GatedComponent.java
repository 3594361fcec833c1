package strokelink.testhandlers;

import java.awt.event.HierarchyEvent;
import java.awt.event.HierarchyListener;

/**
 * A test component that holds the first thread adding a hierarchy listener
 * to it (a registration attaching its hook) at its gate, or, with a
 * listener of its own added first, the first thread announcing a hierarchy
 * change.
 */
public class GatedComponent extends TestComponent {
  private static final long serialVersionUID = 1L;

  private final transient Gate gate;
  private final boolean atListenerAdded;

  private GatedComponent(Gate gate, boolean atListenerAdded) {
    super(false, false);
    this.gate = gate;
    this.atListenerAdded = atListenerAdded;
  }

  /** Shown; holds the first registration as it attaches its hook. */
  public static GatedComponent heldAtRegistration(Gate gate) throws Exception {
    GatedComponent component = new GatedComponent(gate, true);
    component.setDisplayable(true);
    return component;
  }

  /** Not shown; holds the first hierarchy change before the library hears of it. */
  public static GatedComponent heldAtHierarchyChange(Gate gate) {
    final GatedComponent component = new GatedComponent(gate, false);
    component.addHierarchyListener(
        new HierarchyListener() {
          @Override
          public void hierarchyChanged(HierarchyEvent event) {
            component.gate.pass();
          }
        });
    return component;
  }

  @Override
  public void addHierarchyListener(HierarchyListener listener) {
    if (atListenerAdded) {
      gate.pass();
    }
    super.addHierarchyListener(listener);
  }
}
