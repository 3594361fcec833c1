package wyvra.gui.tessel.keyboard;

import java.awt.AWTEvent;
import java.awt.Component;
import java.awt.Toolkit;
import java.awt.event.AWTEventListener;
import java.awt.event.KeyEvent;

/**
 * The AWT-level hook of one registered component. The native library defines
 * this class in the VM itself from the bytes it carries and binds keyEvent to
 * its own code, so an application needs nothing but the library file.
 *
 * <p>It listens at the toolkit: toolkit listeners see every key event before
 * focus traversal (which takes Tab) and input methods, and before the
 * component's own listeners. It reports the presses and releases whose target
 * is the registered component or a lightweight component inside it, the
 * events that reach the component's native window, and never consumes them.
 *
 * <p>Kept to one class file without nested classes or lambdas.
 */
final class AwtKeyHook implements AWTEventListener {
  private final Component component;
  /** The component's native window, the library's key for its registration. */
  private final long window;

  private AwtKeyHook(Component component, long window) {
    this.component = component;
    this.window = window;
  }

  static AwtKeyHook install(Component component, long window) {
    AwtKeyHook hook = new AwtKeyHook(component, window);
    Toolkit.getDefaultToolkit().addAWTEventListener(hook, AWTEvent.KEY_EVENT_MASK);
    return hook;
  }

  void remove() {
    Toolkit.getDefaultToolkit().removeAWTEventListener(this);
  }

  static String toolkitClassName() {
    return Toolkit.getDefaultToolkit().getClass().getName();
  }

  @Override
  public void eventDispatched(AWTEvent event) {
    int id = event.getID();
    if (id != KeyEvent.KEY_PRESSED && id != KeyEvent.KEY_RELEASED) {
      return;
    }
    if (!(event instanceof KeyEvent)) {
      return;
    }
    Component target = ((KeyEvent) event).getComponent();
    while (target != null && target.isLightweight()) {
      target = target.getParent();
    }
    if (target == component) {
      keyEvent(window, id, event);
    }
  }

  private static native void keyEvent(long window, int id, AWTEvent event);
}
