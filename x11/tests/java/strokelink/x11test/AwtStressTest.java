package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Canvas;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.event.KeyEvent;
import java.lang.ref.WeakReference;
import java.lang.reflect.Field;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import strokelink.testhandlers.CountingHandler;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The AWT path of the JDK's own AWT (XToolkit) on Xvfb, under load and under
 * concurrent registration: key events as XToolkit makes them, carrying the X
 * keycode of their key as their raw code, dispatched by the component on the
 * event dispatch thread, the way the AWT dispatches every event it takes
 * from its queue (through the focus manager and the toolkit's listeners).
 * A Java handler counts what the library reports.
 *
 * <p>The raw code is private to KeyEvent: the VM runs with
 * --add-opens java.desktop/java.awt.event=ALL-UNNAMED. System properties:
 * strokelink.library, strokelink.testSupport, optionally strokelink.loadEvents
 * (1,000,000 by default) and strokelink.concurrencyMillis (1500 by default).
 */
public final class AwtStressTest {
  private static final int LOAD_EVENTS = Integer.getInteger("strokelink.loadEvents", 1_000_000);
  /** Events dispatched in one go on the event dispatch thread. */
  private static final int BATCH = 10_000;

  /** Evdev keycodes (Xvfb's numbering), their Java key codes and the codes reported. */
  private static final int[][] KEYS = {
      {38, KeyEvent.VK_A, 30}, {110, KeyEvent.VK_HOME, 89}, {105, KeyEvent.VK_CONTROL, 101},
      {9, KeyEvent.VK_ESCAPE, 1}};

  private static Frame frame;
  private static Canvas canvas;

  public static void main(String[] args) throws Exception {
    EventQueue.invokeAndWait(() -> {
      frame = new Frame("strokelink stress");
      canvas = new Canvas();
      canvas.setSize(200, 100);
      frame.add(canvas);
      frame.pack();
      frame.setVisible(true);
    });
    for (int i = 0; i < 500 && !canvas.isShowing(); i++) {
      Thread.sleep(20);
    }
    expect("the canvas is showing", canvas.isShowing());
    // The library finds the runtime's libjawt.so beside its libawt.so itself.
    System.load(System.getProperty("strokelink.library"));

    Checks checks = new Checks();
    checks.add("load", AwtStressTest::load);
    checks.add("concurrency", AwtStressTest::concurrency);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  /** A press and a release of each key of KEYS, as XToolkit makes them. */
  static KeyEvent[] keyEvents(java.awt.Component source) throws Exception {
    Field rawCode = KeyEvent.class.getDeclaredField("rawCode");
    rawCode.setAccessible(true);
    KeyEvent[] events = new KeyEvent[2 * KEYS.length];
    for (int k = 0; k < KEYS.length; k++) {
      for (int half = 0; half < 2; half++) {
        KeyEvent event = new KeyEvent(source, half == 0 ? KeyEvent.KEY_PRESSED
            : KeyEvent.KEY_RELEASED, System.currentTimeMillis(), 0, KEYS[k][1],
            KeyEvent.CHAR_UNDEFINED);
        rawCode.setLong(event, KEYS[k][0]);
        events[2 * k + half] = event;
      }
    }
    return events;
  }

  /** The sum of the codes of count events taken in turn from keyEvents(). */
  static long codeSum(long count) {
    long sum = 0;
    for (long i = 0; i < count; i++) {
      sum += KEYS[(int) (i % events()) / 2][2];
    }
    return sum;
  }

  private static int events() {
    return 2 * KEYS.length;
  }

  /** Dispatches count events, taken in turn from events, on the event dispatch thread. */
  static void dispatch(KeyEvent[] events, long count) throws Exception {
    for (long done = 0; done < count; done += BATCH) {
      long batch = Math.min(BATCH, count - done);
      EventQueue.invokeAndWait(() -> {
        for (long i = 0; i < batch; i++) {
          canvas.dispatchEvent(events[(int) (i % events.length)]);
        }
      });
    }
  }

  private static void load() throws Exception {
    expectEquals("events per round divides the batch", 0, BATCH % events());
    KeyEvent[] events = keyEvents(canvas);
    CountingHandler handler = new CountingHandler();
    WeakReference<Object> registered = new WeakReference<>(handler);
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    long warmUp = LOAD_EVENTS / 10;
    dispatch(events, warmUp);
    VmCensus before = VmCensus.take(CountingHandler.class);
    long start = System.nanoTime();
    dispatch(events, LOAD_EVENTS);
    long took = System.nanoTime() - start;
    VmCensus after = VmCensus.take(CountingHandler.class);
    System.out.println(VmCensus.describe("AWT path", before, after));
    System.out.printf("%d events in %d ms (%.2f us each, the AWT's own dispatch included)%n",
        LOAD_EVENTS, took / 1_000_000, took / 1000.0 / LOAD_EVENTS);

    expectEquals("presses", (warmUp + LOAD_EVENTS) / 2, handler.presses());
    expectEquals("releases", (warmUp + LOAD_EVENTS) / 2, handler.releases());
    expectEquals("sum of the codes", codeSum(warmUp) + codeSum(LOAD_EVENTS), handler.codeSum());
    XtStressTest.expectNothingGrew(before, after);
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    handler = null;
    expect("unregistration releases the handler", collected(registered));
  }

  /**
   * The main thread registers and unregisters the canvas in a loop, a
   * handler of its own each time (now and then two at once), while the event
   * dispatch thread dispatches its key events. Each handler is told right
   * after its unregistration returned; it must get no call from then on.
   */
  private static void concurrency() throws Exception {
    KeyEvent[] events = keyEvents(canvas);
    // The first registration brings in what the library keeps for good.
    NativeLibrary.registerKeyEventHandler(canvas, new CountingHandler());
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    int listeners = java.awt.Toolkit.getDefaultToolkit().getAWTEventListeners().length;
    VmCensus before = VmCensus.take(CountingHandler.class);

    AtomicBoolean stop = new AtomicBoolean();
    AtomicLong dispatched = new AtomicLong();
    Thread dispatcher = new Thread(() -> {
      try {
        while (!stop.get()) {
          dispatch(events, events.length * 4);
          dispatched.addAndGet(events.length * 4);
        }
      } catch (Exception e) {
        throw new IllegalStateException(e);
      }
    }, "dispatcher");
    RegistrationChurn.run(canvas, stop, dispatched, dispatcher);
    expectEquals("toolkit listeners", listeners,
        java.awt.Toolkit.getDefaultToolkit().getAWTEventListeners().length);
    VmCensus after = VmCensus.take(CountingHandler.class);
    System.out.println(VmCensus.describe("after the registrations", before, after));
    VmCensus.expectGlobalReferencesBack(before, after);
  }
}
