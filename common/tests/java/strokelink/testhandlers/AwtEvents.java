package strokelink.testhandlers;

import java.awt.AWTEvent;
import java.awt.Canvas;
import java.awt.Component;
import java.awt.Toolkit;
import java.awt.event.AWTEventListener;
import java.awt.event.KeyEvent;

/**
 * Key events as the AWT makes and dispatches them, for tests without a
 * native window system: components, key events, and the toolkit's own
 * listener list, which is where the AWT hands every dispatched event.
 */
public final class AwtEvents {
  private AwtEvents() {}

  public static Component newCanvas() {
    return new Canvas();
  }

  public static KeyEvent newKeyEvent(Component source, int id) {
    return new KeyEvent(source, id, 0L, 0, KeyEvent.VK_A, KeyEvent.CHAR_UNDEFINED);
  }

  public static void dispatchToToolkitListeners(AWTEvent event) {
    for (AWTEventListener listener : Toolkit.getDefaultToolkit().getAWTEventListeners()) {
      listener.eventDispatched(event);
    }
  }

  public static int toolkitListenerCount() {
    return Toolkit.getDefaultToolkit().getAWTEventListeners().length;
  }
}
