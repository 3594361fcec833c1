package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Point;
import java.awt.Window;
import java.io.File;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * Real input for the end-to-end tests: keys typed through XTest by their XKB
 * names (the xkb_type tool of system property strokelink.xkbType: NAME
 * types a key, +NAME presses it, -NAME releases it), mouse clicks through
 * xdotool (XTest too), and waits for what they cause. The jar's tests use
 * it too.
 */
public final class Keyboard {
  /** How long typed keys and focus changes may take to arrive. */
  static final long WAIT_MS = Math.max(10_000, 100 * Long.getLong("strokelink.checkTimeoutSeconds", 60));
  /** How long to wait for events that should not come. */
  static final long GRACE_MS = Long.getLong("strokelink.graceMillis", 300);

  private Keyboard() {}

  public static void type(String... names) throws Exception {
    List<String> command = new ArrayList<>();
    command.add(System.getProperty("strokelink.xkbType"));
    command.addAll(Arrays.asList(names));
    Process tool = new ProcessBuilder(command)
                       .redirectError(ProcessBuilder.Redirect.INHERIT)
                       .redirectOutput(ProcessBuilder.Redirect.appendTo(new File("/dev/null")))
                       .start();
    expect("xkb_type finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("xkb_type's exit status (" + command + ")", 0, tool.exitValue());
  }

  /**
   * Loads the server's keymap anew with the keycodes of the numbering (evdev
   * or xfree86): the same keys and layout under other keycodes, as a
   * keyboard that uploads a keymap of its own changes the server's.
   */
  public static void loadKeycodes(String numbering) throws Exception {
    Process tool = new ProcessBuilder("bash", "-c", "set -o pipefail; setxkbmap -keycodes "
        + numbering + " -print | xkbcomp -w 0 - \"$DISPLAY\"")
                       .redirectError(ProcessBuilder.Redirect.INHERIT)
                       .redirectOutput(ProcessBuilder.Redirect.appendTo(new File("/dev/null")))
                       .start();
    expect("xkbcomp finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("loading the " + numbering + " keycodes: exit status", 0, tool.exitValue());
  }

  /**
   * Clicks the middle of the component with the first button, through
   * xdotool (the AWT's Robot would load libraries that change the VM's
   * signal handlers, which -Xcheck:jni reports).
   */
  static void click(Component component) throws Exception {
    Point[] at = new Point[1];
    EventQueue.invokeAndWait(() -> {
      Point corner = component.getLocationOnScreen();
      at[0] = new Point(corner.x + component.getWidth() / 2, corner.y + component.getHeight() / 2);
    });
    Process tool = new ProcessBuilder("xdotool", "mousemove", String.valueOf(at[0].x),
        String.valueOf(at[0].y), "click", "1")
                       .redirectError(ProcessBuilder.Redirect.INHERIT)
                       .start();
    expect("xdotool finished", tool.waitFor(WAIT_MS, TimeUnit.MILLISECONDS));
    expectEquals("xdotool's exit status", 0, tool.exitValue());
  }

  /**
   * Types full strokes of the keys into the component, which has the focus,
   * and returns once its own key listener has seen their releases and the
   * event thread has run everything queued before: the library sees a key
   * event before the component's listeners do, so whatever it reports of
   * these keys has been reported by then.
   */
  public static void typeAndWait(Component target, String... names) throws Exception {
    int[] releases = {0};
    KeyAdapter counter = new KeyAdapter() {
      @Override
      public void keyReleased(KeyEvent e) {
        synchronized (releases) {
          releases[0]++;
        }
      }
    };
    EventQueue.invokeAndWait(() -> target.addKeyListener(counter));
    try {
      type(names);
      await(target.getName() + " got the releases of " + Arrays.asList(names), () -> {
        synchronized (releases) {
          return releases[0] >= names.length;
        }
      });
      EventQueue.invokeAndWait(() -> {});
    } finally {
      EventQueue.invokeAndWait(() -> target.removeKeyListener(counter));
    }
  }

  interface Condition {
    boolean holds() throws Exception;
  }

  static void await(String what, Condition condition) throws Exception {
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (!condition.holds()) {
      expect(what, System.currentTimeMillis() < deadline);
      Thread.sleep(20);
    }
  }

  /**
   * Shows the window and waits until it is showing and focused; a window
   * showing already is clicked (without a window manager nothing else gives
   * it the focus back).
   */
  static void show(Window window) throws Exception {
    if (window.isShowing()) {
      click(window);
    } else {
      EventQueue.invokeAndWait(() -> window.setVisible(true));
    }
    await(window.getName() + " is focused", window::isFocused);
  }

  /** Gives the component the keyboard focus and waits until it has it. */
  public static void focus(Component component) throws Exception {
    await(component.getName() + " is showing", component::isShowing);
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (!component.isFocusOwner()) {
      expect(component.getName() + " takes the focus", System.currentTimeMillis() < deadline);
      EventQueue.invokeAndWait(component::requestFocus);
      Thread.sleep(50);
    }
  }

  /**
   * The events the handler got once it has that many, after a grace period
   * in which no more should come; all it got when they do not arrive. A
   * count of 0 waits the grace period only: for events that should not come.
   */
  static String events(RecordingHandler handler, int count) throws Exception {
    StringBuilder got = new StringBuilder();
    long deadline = System.currentTimeMillis() + WAIT_MS;
    while (tokens(got.toString()) < count && System.currentTimeMillis() < deadline) {
      append(got, handler.takeEvents());
      Thread.sleep(10);
    }
    Thread.sleep(GRACE_MS);
    EventQueue.invokeAndWait(() -> {});
    append(got, handler.takeEvents());
    return got.toString();
  }

  private static void append(StringBuilder got, String more) {
    if (!more.isEmpty()) {
      got.append(got.length() > 0 ? " " : "").append(more);
    }
  }

  static int tokens(String events) {
    return events.isEmpty() ? 0 : events.split(" ").length;
  }
}
