package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;

import java.awt.Component;
import java.awt.EventQueue;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.IntSupplier;
import strokelink.x11test.Keyboard;

/**
 * Real keys for a shown component: gives it the focus and types keys by
 * their XKB names through XTest (the X11 tests' Keyboard, with the xkb_type
 * tool of system property strokelink.xkbType), then waits until a count of
 * delivered key events has them: the component's own KeyListener's (the registered handler is
 * called in the same dispatch, before it) or the handler's own.
 */
final class KeyTyping {
  static final long WAIT_MS = 1000 * Long.getLong("strokelink.waitSeconds", 20);

  private final Component component;
  private final IntSupplier delivered;

  /** DELIVERED counts the key presses and releases that arrived. */
  KeyTyping(Component component, IntSupplier delivered) {
    this.component = component;
    this.delivered = delivered;
  }

  /**
   * Counts the key presses and releases that reach the component's own
   * KeyListener. A KeyListener turns the component's input method on, and
   * with it XToolkit drops the keys that have no keysym (the yen key on a US
   * layout, say) before they become key events. On the event dispatch thread.
   */
  static AtomicInteger countKeyListenerEvents(Component component) {
    AtomicInteger awtKeys = new AtomicInteger();
    component.addKeyListener(new KeyAdapter() {
      @Override
      public void keyPressed(KeyEvent e) {
        awtKeys.incrementAndGet();
      }

      @Override
      public void keyReleased(KeyEvent e) {
        awtKeys.incrementAndGet();
      }
    });
    return awtKeys;
  }

  /** Gives the component the keyboard focus and waits until it has it. */
  void focus() throws Exception {
    Keyboard.focus(component);
  }

  /**
   * Runs xkb_type with the arguments (NAME: press and release, +NAME: press,
   * -NAME: release) and waits until at least EVENTS more key events were
   * delivered (a held key may repeat), then until the event queue has run
   * what came before.
   */
  void type(List<String> arguments, int events) throws Exception {
    int target = delivered.getAsInt() + events;
    Keyboard.type(arguments.toArray(new String[0]));
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (delivered.getAsInt() < target && System.currentTimeMillis() < deadline) {
      Thread.sleep(20);
    }
    expect("key events delivered: wanted " + target + ", got " + delivered.getAsInt(),
        delivered.getAsInt() >= target);
    EventQueue.invokeAndWait(() -> {});
  }
}
