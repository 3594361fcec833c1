package strokelink.bench;

import java.awt.Canvas;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.KeyboardFocusManager;
import java.awt.Toolkit;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.lang.reflect.Field;
import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The AWT path in the JDK's own AWT on an X server: key events of the A key
 * dispatched by the AWT to a shown, focused Canvas, timed without the library
 * and with the Canvas registered (the library's toolkit listener, its native
 * part and the handler's call), in alternating rounds, so that the library's
 * share of the AWT's own dispatch can be stated. Two ways:
 *
 * <ul>
 *   <li>direct: Component.dispatchEvent on the event dispatch thread, the
 *       dispatch proper of an event already taken from the queue;
 *   <li>posted: the events posted to the system event queue by another
 *       thread, as the toolkit thread posts the events it makes of X key
 *       events, and dispatched by the event dispatch thread.
 * </ul>
 *
 * <p>What is timed is the CPU time of the threads that handle the events (the
 * event dispatch thread, and the posting thread), which the machine's other
 * work does not lengthen.
 *
 * <p>Arguments: rounds and events per round (default 41 and 20000). System
 * property strokelink.library: libstrokelink.so. Needs --add-opens
 * java.desktop/java.awt.event=ALL-UNNAMED: the events get the X keycode
 * (rawCode) that the AWT's own key events carry.
 */
public final class AwtDispatchBench {
  private static final int KEYCODE_A = 38;
  private static final int CODE_A = 30;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  private static Frame frame;
  private static Canvas canvas;
  private static long applicationEvents;
  private static Field rawCode;

  public static void main(String[] args) throws Exception {
    // The shown frame would keep the VM alive after a failure.
    try {
      measure(args);
    } catch (Throwable failure) {
      failure.printStackTrace();
      System.exit(1);
    }
    System.exit(0);
  }

  private static void measure(String[] args) throws Exception {
    int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 41;
    int events = args.length > 1 ? Integer.parseInt(args[1]) : 20_000;
    require(THREADS.isThreadCpuTimeSupported() && THREADS.isThreadCpuTimeEnabled(),
        "the VM measures the CPU time of threads");
    rawCode = KeyEvent.class.getDeclaredField("rawCode");
    rawCode.setAccessible(true);
    EventQueue.invokeAndWait(AwtDispatchBench::show);
    for (int i = 0; i < 500 && !canvas.isShowing(); i++) {
      Thread.sleep(20);
    }
    require(canvas.isShowing(), "the canvas is showing");
    EventQueue.invokeAndWait(canvas::requestFocusInWindow);
    for (int i = 0; i < 250 && focusOwner() != canvas; i++) {
      Thread.sleep(20);
    }
    // Posted key events go to the focus owner.
    require(focusOwner() == canvas, "the canvas has the keyboard focus");
    // The library finds the runtime's libjawt.so beside its libawt.so itself.
    System.load(System.getProperty("strokelink.library"));

    check();
    // Warm-up: both ways, until the compilers have settled.
    for (int i = 0; i < 3; i++) {
      for (boolean posted : new boolean[] {false, true}) {
        timeRound(events, null, posted);
        timeRound(events, new EmptyHandler(), posted);
      }
    }
    double[][] without = new double[2][rounds];
    double[][] with = new double[2][rounds];
    for (int i = 0; i < rounds; i++) {
      for (int posted = 0; posted < 2; posted++) {
        without[posted][i] = timeRound(events, null, posted == 1);
        with[posted][i] = timeRound(events, new EmptyHandler(), posted == 1);
      }
    }
    System.out.printf("%nAWT path in the JDK's AWT (%s)%n",
        Toolkit.getDefaultToolkit().getClass().getSimpleName());
    System.out.printf("(CPU time per key event of the threads that handle it, %d rounds of %d"
        + " events, without and with the library in turn)%n", rounds, events);
    System.out.printf("%-62s %9s %9s %8s%n", "", "median ns", "min ns", "of AWT");
    report("direct: Component.dispatchEvent", without[0], with[0]);
    report("posted: postEvent, then the event thread", without[1], with[1]);
    EventQueue.invokeAndWait(frame::dispose);
  }

  private static void show() {
    frame = new Frame("strokelink bench");
    canvas = new Canvas();
    canvas.setSize(200, 100);
    canvas.setFocusable(true);
    // The application's own key handling, there with and without the library.
    canvas.addKeyListener(new KeyAdapter() {
      @Override
      public void keyPressed(KeyEvent e) {
        applicationEvents++;
      }

      @Override
      public void keyReleased(KeyEvent e) {
        applicationEvents++;
      }
    });
    frame.add(canvas);
    frame.pack();
    frame.setVisible(true);
  }

  private static Object focusOwner() {
    return KeyboardFocusManager.getCurrentKeyboardFocusManager().getFocusOwner();
  }

  /** Alternate presses and releases of A, as the AWT makes them from X key events. */
  private static KeyEvent[] keyEvents(int count) throws IllegalAccessException {
    KeyEvent[] made = new KeyEvent[count];
    for (int i = 0; i < count; i++) {
      int id = i % 2 == 0 ? KeyEvent.KEY_PRESSED : KeyEvent.KEY_RELEASED;
      made[i] = new KeyEvent(canvas, id, System.currentTimeMillis(), 0, KeyEvent.VK_A, 'a',
          KeyEvent.KEY_LOCATION_STANDARD);
      rawCode.setLong(made[i], KEYCODE_A);
    }
    return made;
  }

  /**
   * Dispatches the events on the event dispatch thread; its CPU time per
   * event, in nanoseconds.
   */
  private static double dispatch(KeyEvent[] keyEvents) throws Exception {
    long[] used = new long[1];
    EventQueue.invokeAndWait(() -> {
      long start = THREADS.getCurrentThreadCpuTime();
      for (KeyEvent event : keyEvents) {
        canvas.dispatchEvent(event);
      }
      used[0] = THREADS.getCurrentThreadCpuTime() - start;
    });
    return (double) used[0] / keyEvents.length;
  }

  /**
   * Posts the events from this thread and waits until the event thread has
   * dispatched the last of them; the CPU time of both threads per event, in
   * nanoseconds.
   */
  private static double post(KeyEvent[] keyEvents) throws Exception {
    EventQueue queue = Toolkit.getDefaultToolkit().getSystemEventQueue();
    long[] eventThread = new long[1];
    EventQueue.invokeAndWait(() -> eventThread[0] = Thread.currentThread().getId());
    CountDownLatch dispatched = new CountDownLatch(1);
    long eventThreadStart = THREADS.getThreadCpuTime(eventThread[0]);
    long start = THREADS.getCurrentThreadCpuTime();
    for (KeyEvent event : keyEvents) {
      queue.postEvent(event);
    }
    long posting = THREADS.getCurrentThreadCpuTime() - start;
    // The queue is first in, first out: this runs after the last event.
    EventQueue.invokeLater(dispatched::countDown);
    dispatched.await();
    long dispatching = THREADS.getThreadCpuTime(eventThread[0]) - eventThreadStart;
    return (double) (posting + dispatching) / keyEvents.length;
  }

  private static double run(KeyEvent[] keyEvents, boolean posted) throws Exception {
    return posted ? post(keyEvents) : dispatch(keyEvents);
  }

  /** One round of events, with the canvas registered for handler (null: not registered). */
  private static double timeRound(int events, Object handler, boolean posted) throws Exception {
    KeyEvent[] keyEvents = keyEvents(events);
    if (handler != null) {
      NativeLibrary.registerKeyEventHandler(canvas, handler);
    }
    try {
      return run(keyEvents, posted);
    } finally {
      if (handler != null) {
        NativeLibrary.unregisterKeyEventHandler(canvas, null);
      }
    }
  }

  // Before anything is timed, either way: registered, the handler gets every
  // press and release with the key's code and the application still gets
  // every event; unregistered, the handler gets nothing more.
  private static void check() throws Exception {
    for (boolean posted : new boolean[] {false, true}) {
      String way = posted ? " (posted)" : " (direct)";
      CountingHandler handler = new CountingHandler();
      applicationEvents = 0;
      NativeLibrary.registerKeyEventHandler(canvas, handler);
      run(keyEvents(1000), posted);
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
      require(handler.presses == 500 && handler.releases == 500,
          "the handler gets each press and release once" + way + ", got " + handler.presses
              + " presses and " + handler.releases + " releases");
      require(handler.lastCode == CODE_A, "the handler gets code " + CODE_A + way);
      require(applicationEvents == 1000, "the application gets every event while registered" + way);
      run(keyEvents(2), posted);
      require(handler.presses + handler.releases == 1000, "nothing after unregistration" + way);
      require(applicationEvents == 1002, "the application gets every event unregistered" + way);
    }
  }

  private static void require(boolean condition, String what) {
    if (!condition) {
      System.out.println("check failed: " + what);
      System.exit(1);
    }
  }

  private static double median(double[] values) {
    double[] sorted = values.clone();
    Arrays.sort(sorted);
    int n = sorted.length;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  private static double min(double[] values) {
    return Arrays.stream(values).min().orElse(Double.NaN);
  }

  /**
   * The lines of one way: without, with, and the library's share: the median
   * of each round's difference (the two measurements of a round follow each
   * other, so a slow spell of the machine mostly falls on both).
   */
  private static void report(String way, double[] without, double[] with) {
    double awt = median(without);
    double[] share = new double[without.length];
    for (int i = 0; i < share.length; i++) {
      share[i] = with[i] - without[i];
    }
    System.out.printf("%-62s %9.1f %9.1f %7.1f%%%n", way + ", not registered", awt, min(without),
        100.0);
    System.out.printf("%-62s %9.1f %9.1f %7.1f%%%n", "  canvas registered", median(with),
        min(with), 100.0 * median(with) / awt);
    System.out.printf("%-62s %9.1f %9s %7.1f%%%n",
        "  library's share (registered minus not, per round)", median(share), "",
        100.0 * median(share) / awt);
  }
}
