package strokelink.x11test;

import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.loadKeycodes;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.EventQueue;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The codes follow the X server's keymap while a component stays registered,
 * on the JDK's own AWT and real keys: the server's keycodes are replaced
 * (the XFree86 set loaded over the evdev one, and back), as a keyboard that
 * uploads a keymap of its own replaces them, and the keys typed next keep
 * their codes at their new keycodes.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class KeymapChangeTest {
  /** Home, KP_Enter and A, typed by their XKB names whatever their keycodes. */
  private static final String[] KEYS = {"HOME", "KPEN", "AC01"};
  private static final String CODES = "P89 R89 P100 R100 P30 R30";

  private static CanvasFrame target;

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    target = new CanvasFrame("keymap");
    show(target.frame);
    Checks checks = new Checks();
    checks.add("keycodesReplacedWhileRegistered", KeymapChangeTest::keycodesReplacedWhileRegistered);
    checks.add("registeredUnderOtherKeycodes", KeymapChangeTest::registeredUnderOtherKeycodes);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(target.frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  /** Loads the numbering's keycodes and checks that the server took them. */
  private static void switchTo(String numbering) throws Exception {
    loadKeycodes(numbering);
    type("--expect-numbering", numbering);
  }

  private static void keycodesReplacedWhileRegistered() throws Exception {
    String[] numberings = {"evdev", "xfree86", "evdev"};
    RecordingHandler handler = new RecordingHandler();
    focus(target.canvas);
    NativeLibrary.registerKeyEventHandler(target.canvas, handler);
    try {
      for (int step = 0; step < numberings.length; step++) {
        String numbering = numberings[step];
        if (step == 0) {
          type("--expect-numbering", numbering); // as the server started
        } else {
          switchTo(numbering);
        }
        type(KEYS);
        expectEquals("step " + step + ", " + numbering + " keycodes", CODES, events(handler, 6));
      }
    } finally {
      NativeLibrary.unregisterKeyEventHandler(target.canvas, null);
      loadKeycodes("evdev");
    }
  }

  // Registered while the XFree86 keycodes are loaded, then the evdev ones
  // come back.
  private static void registeredUnderOtherKeycodes() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    focus(target.canvas);
    try {
      switchTo("xfree86");
      NativeLibrary.registerKeyEventHandler(target.canvas, handler);
      type(KEYS);
      expectEquals("registered under the xfree86 keycodes", CODES, events(handler, 6));
      switchTo("evdev");
      type(KEYS);
      expectEquals("the evdev keycodes back", CODES, events(handler, 6));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(target.canvas, null);
      loadKeycodes("evdev");
    }
  }
}
