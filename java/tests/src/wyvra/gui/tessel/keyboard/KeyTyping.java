package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.awt.Component;
import java.awt.EventQueue;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.IntSupplier;

/**
 * Real keys for a shown component: gives it the focus and types keys by
 * their XKB names through XTest (the xkb_type tool, system property
 * strokelink.xkbType), then waits until a count of delivered key events
 * has them: the component's own KeyListener's (the registered handler is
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

  /**
   * Without a window manager XToolkit activates a newly shown frame by itself,
   * later: the focus is asked for until it arrives.
   */
  void focus() throws Exception {
    CountDownLatch gained = new CountDownLatch(1);
    FocusAdapter listener = new FocusAdapter() {
      @Override
      public void focusGained(FocusEvent e) {
        gained.countDown();
      }
    };
    component.addFocusListener(listener);
    try {
      long deadline = System.currentTimeMillis() + WAIT_MS;
      do {
        EventQueue.invokeAndWait(() -> {
          if (component.isFocusOwner()) {
            gained.countDown();
          } else {
            component.requestFocus();
          }
        });
      } while (!gained.await(500, TimeUnit.MILLISECONDS)
          && System.currentTimeMillis() < deadline);
      expect("the registered component has the focus", gained.getCount() == 0);
    } finally {
      component.removeFocusListener(listener);
    }
  }

  /**
   * Runs xkb_type with the arguments (NAME: press and release, +NAME: press,
   * -NAME: release) and waits until at least EVENTS more key events were
   * delivered (a held key may repeat), then until the event queue has run
   * what came before.
   */
  void type(List<String> arguments, int events) throws Exception {
    int target = delivered.getAsInt() + events;
    List<String> command = new ArrayList<>();
    command.add(System.getProperty("strokelink.xkbType"));
    command.addAll(arguments);
    Process tool = new ProcessBuilder(command)
                       .redirectError(ProcessBuilder.Redirect.INHERIT)
                       .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                       .start();
    ByteArrayOutputStream output = new ByteArrayOutputStream();
    tool.getInputStream().transferTo(output);
    expect("xkb_type finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("xkb_type's exit status (" + command + ", output "
            + output.toString(StandardCharsets.US_ASCII).trim() + ")",
        0, tool.exitValue());
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (delivered.getAsInt() < target && System.currentTimeMillis() < deadline) {
      Thread.sleep(20);
    }
    expect("key events delivered: wanted " + target + ", got " + delivered.getAsInt(),
        delivered.getAsInt() >= target);
    EventQueue.invokeAndWait(() -> {});
  }
}
