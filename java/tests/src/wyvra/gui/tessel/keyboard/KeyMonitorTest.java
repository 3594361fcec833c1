package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.awt.Color;
import java.awt.EventQueue;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.util.Arrays;
import java.util.Collections;
import java.util.concurrent.atomic.AtomicReference;

/**
 * The key monitor's window on a real X server, keys typed through XTest: a
 * held key is listed as held and drawn lit, and after its release it is
 * neither but drawn as seen; a key the drawing lacks, typed or reported
 * directly to the monitor's handler, is drawn in the row of extras. What is
 * drawn is read back from the screen.
 *
 * <p>System properties: strokelink.xkbType (the xkb_type tool), optionally
 * strokelink.waitSeconds.
 */
public final class KeyMonitorTest {
  /** The D key, XKB name AC03, and its code. */
  private static final String HELD_KEY = "AC03";
  private static final short HELD_CODE = 32;
  /** A drawn key that no check types: F. */
  private static final short UNTOUCHED_CODE = 33;
  /** The yen key of Japanese keyboards: typed through XTest, not on the drawing. */
  private static final String EXTRA_KEY = "AE13";
  private static final short EXTRA_CODE = 125;
  /** A code without a name (Hiragana/Katakana), reported to the handler directly. */
  private static final short UNNAMED_CODE = 200;
  /** Most of a key's face is its fill; the rest is its label and border. */
  private static final double FILLED = 0.5;

  private static KeyMonitor monitor;
  private static KeyTyping typing;

  public static void main(String[] args) throws Exception {
    EventQueue.invokeAndWait(() -> {
      monitor = new KeyMonitor();
      monitor.show();
      // Waits on the monitor's own count: a KeyListener would change which
      // keys the view gets (see KeyTyping.countKeyListenerEvents).
      typing = new KeyTyping(monitor.view(), monitor.log()::count);
    });
    new Checks()
        .add("heldKeyListedAndLit", KeyMonitorTest::heldKeyListedAndLit)
        .add("releasedKeyNotHeldButSeen", KeyMonitorTest::releasedKeyNotHeldButSeen)
        .add("typedKeyOffTheDrawingAmongExtras", KeyMonitorTest::typedKeyOffTheDrawingAmongExtras)
        .add("unnamedCodeAmongExtras", KeyMonitorTest::unnamedCodeAmongExtras)
        .add("latestKeyInEveryNumbering", KeyMonitorTest::latestKeyInEveryNumbering)
        .runAndExit();
  }

  private static void heldKeyListedAndLit() throws Exception {
    typing.focus();
    typing.type(Collections.singletonList("+" + HELD_KEY), 1);
    expectEquals("the held line", "Held now: D (32)", onEventThread(monitor.view()::heldLine));
    expectEquals("the latest key's line",
        "Latest: D (32): scan 20, USB 0x07, evdev 32, XKB AC03, W3C KeyD",
        onEventThread(monitor.view()::latestLine));
    awaitFilled("the held key", HELD_CODE, KeyboardPainter.HELD);
    expect("a key never typed is not lit",
        filledShare(UNTOUCHED_CODE, KeyboardPainter.HELD) == 0
            && filledShare(UNTOUCHED_CODE, KeyboardPainter.SEEN) == 0);
  }

  private static void releasedKeyNotHeldButSeen() throws Exception {
    typing.focus();
    typing.type(Collections.singletonList("-" + HELD_KEY), 1);
    expectEquals("the held line", "Held now: nothing", onEventThread(monitor.view()::heldLine));
    awaitFilled("the released key", HELD_CODE, KeyboardPainter.SEEN);
    expectEquals("the released key's lit share", 0.0,
        filledShare(HELD_CODE, KeyboardPainter.HELD));
  }

  private static void typedKeyOffTheDrawingAmongExtras() throws Exception {
    typing.focus();
    typing.type(Collections.singletonList("+" + EXTRA_KEY), 1);
    try {
      expectEquals("the held line", "Held now: yen (125)",
          onEventThread(monitor.view()::heldLine));
      expectEquals("the latest key's line",
          "Latest: yen (125): scan 7D, USB 0x89, evdev 124, XKB AE13, W3C IntlYen",
          onEventThread(monitor.view()::latestLine));
      expectEquals("the extras", Collections.singletonList(EXTRA_CODE),
          monitor.states().extras());
      awaitFilled("the extra key while held", EXTRA_CODE, KeyboardPainter.HELD);
    } finally {
      typing.type(Collections.singletonList("-" + EXTRA_KEY), 1);
    }
    awaitFilled("the extra key once released", EXTRA_CODE, KeyboardPainter.SEEN);
  }

  private static void unnamedCodeAmongExtras() throws Exception {
    EventQueue.invokeAndWait(() -> monitor.log().notifyKeyPressed(UNNAMED_CODE));
    expectEquals("the held line", "Held now: code 200 (200)",
        onEventThread(monitor.view()::heldLine));
    expectEquals("the extras, in the order they came", Arrays.asList(EXTRA_CODE, UNNAMED_CODE),
        monitor.states().extras());
    awaitFilled("the unnamed code", UNNAMED_CODE, KeyboardPainter.HELD);
    EventQueue.invokeAndWait(() -> monitor.log().notifyKeyReleased(UNNAMED_CODE));
    awaitFilled("the unnamed code once released", UNNAMED_CODE, KeyboardPainter.SEEN);
  }

  /**
   * Codes reported to the handler directly: the latest one's line, with the
   * keys' own spelling of multi-byte scan codes and "none" where a
   * numbering has no value.
   */
  private static void latestKeyInEveryNumbering() throws Exception {
    Object[][] cases = {
        {(short) 102,
            "Latest: Pause (102): scan E1 1D 45, USB 0x48, evdev 119, XKB PAUS, W3C Pause"},
        {(short) 106,
            "Latest: Break (106): scan E0 46, USB none, evdev none, XKB BRK, W3C none"},
        {(short) 116,
            "Latest: code 116 (116): scan none, USB none, evdev none, XKB none, W3C none"},
    };
    for (Object[] report : cases) {
      short code = (Short) report[0];
      EventQueue.invokeAndWait(() -> monitor.log().notifyKeyPressed(code));
      expectEquals("the latest key's line", report[1], onEventThread(monitor.view()::latestLine));
      EventQueue.invokeAndWait(() -> monitor.log().notifyKeyReleased(code));
    }
  }

  /** Waits until most of the key's face on the screen has the colour. */
  private static void awaitFilled(String what, short code, Color color) throws Exception {
    long deadline = System.currentTimeMillis() + KeyTyping.WAIT_MS;
    double share;
    do {
      share = filledShare(code, color);
    } while (share < FILLED && System.currentTimeMillis() < deadline && pause());
    expect(what + " (code " + code + ") is drawn in " + color + ": " + share + " of its face",
        share >= FILLED);
  }

  private static boolean pause() throws InterruptedException {
    Thread.sleep(50);
    return true;
  }

  /**
   * The share of the key's face, read from the screen, that has exactly the
   * colour; 0 while the view does not draw the key.
   */
  private static double filledShare(short code, Color color) throws Exception {
    Rectangle face = onEventThread(() -> {
      Rectangle bounds = monitor.view().keyBounds(code);
      if (bounds == null) {
        return null;
      }
      Point origin = monitor.view().getLocationOnScreen();
      bounds.translate(origin.x, origin.y);
      bounds.grow(-3, -3); // inside the border
      return bounds;
    });
    if (face == null) {
      return 0;
    }
    BufferedImage pixels = new Robot().createScreenCapture(face);
    int matching = 0;
    for (int y = 0; y < pixels.getHeight(); y++) {
      for (int x = 0; x < pixels.getWidth(); x++) {
        matching += (pixels.getRGB(x, y) & 0xffffff) == (color.getRGB() & 0xffffff) ? 1 : 0;
      }
    }
    return matching / (double) (pixels.getWidth() * pixels.getHeight());
  }

  interface Query<T> {
    T get();
  }

  private static <T> T onEventThread(Query<T> query) throws Exception {
    AtomicReference<T> result = new AtomicReference<>();
    EventQueue.invokeAndWait(() -> result.set(query.get()));
    return result.get();
  }
}
