package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Toolkit;
import java.lang.ref.WeakReference;
import java.util.concurrent.ThreadLocalRandom;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import strokelink.testhandlers.CountingHandler;
import sun.awt.motif.MToolkit;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The Xt path under load and under concurrent registration, against the Xt
 * fixture: key events made in the fixture go straight through
 * XtDispatchEvent to the registered widget, a Java handler in the real VM
 * counts them.
 *
 * <p>System properties: those of {@link XtFixtureTest}, strokelink.testSupport
 * (the test library that counts JNI global references), optionally
 * strokelink.loadEvents (1,000,000 by default) and
 * strokelink.concurrencyMillis (how long registrations come and go; 1500 by
 * default).
 */
public final class XtStressTest {
  private static final int LOAD_EVENTS = Integer.getInteger("strokelink.loadEvents", 1_000_000);
  private static final long CONCURRENCY_MS = Long.getLong("strokelink.concurrencyMillis", 1500);
  /** Registration rounds a concurrency check makes at least, unless its time runs out. */
  static final int MIN_REGISTRATIONS = 10;
  /** What a run may add to the resident memory: well under a byte per event. */
  private static final long RESIDENT_SLACK_KB = 4096;
  private static final long HEAP_SLACK_BYTES = 256 * 1024;

  /** Keycodes on the server's (evdev) numbering and the codes of their keys. */
  private static final int[][] KEYS = {{38, 30}, {110, 89}, {105, 101}, {9, 1}};

  private static final StandInCanvas canvas = new StandInCanvas();

  public static void main(String[] args) throws Exception {
    DelegatingToolkit.install(new MToolkit(Toolkit.getDefaultToolkit()));
    System.load(System.getProperty("strokelink.jawt"));
    System.load(System.getProperty("strokelink.fixture"));
    System.load(System.getProperty("strokelink.library"));
    expect("the Xt fixture opens", XtFixture.open());
    expect("bind canvas", StandInJawt.bind(canvas, XtFixture.display(), XtFixture.canvasWindow()));
    canvas.gainWindow();

    Checks checks = new Checks();
    checks.add("load", XtStressTest::load);
    checks.add("concurrency", XtStressTest::concurrency);
    System.exit(checks.run(args) ? 0 : 1);
  }

  /** Dispatches events, spread over the keys of KEYS; adds the expected codes to codeSum. */
  private static long dispatch(long events, long[] codeSum) {
    long seen = 0;
    long pairs = events / 2;
    for (int k = 0; k < KEYS.length; k++) {
      int share = (int) (pairs / KEYS.length + (k < pairs % KEYS.length ? 1 : 0));
      seen += XtFixture.dispatchCrafted(KEYS[k][0], share);
      codeSum[0] += 2L * share * KEYS[k][1];
    }
    return seen;
  }

  /**
   * Whether registrations may stop coming and going: after the check's time
   * and a few rounds, or after four times that long on a machine too busy
   * for the rounds.
   */
  static boolean enough(long registrations, long elapsedMillis) {
    return elapsedMillis >= CONCURRENCY_MS
        && (registrations >= MIN_REGISTRATIONS || elapsedMillis >= 4 * CONCURRENCY_MS);
  }

  /**
   * Waits until the handler is being called, then a little more, by a
   * varying amount: an unregistration that follows lands at any point of a
   * call under way. False when no call came in a long wait: the round would
   * overlap no event.
   */
  static boolean awaitFirstCall(CountingHandler handler) {
    long deadline = System.nanoTime() + Keyboard.WAIT_MS * 1_000_000;
    while (handler.presses() + handler.releases() == 0) {
      if (System.nanoTime() > deadline) {
        return false;
      }
      Thread.onSpinWait();
    }
    for (int spin = ThreadLocalRandom.current().nextInt(500); spin > 0; spin--) {
      Thread.onSpinWait();
    }
    return true;
  }

  private static void load() throws Exception {
    expect("local references can be counted", XtFixture.countLocalReferences());
    CountingHandler handler = new CountingHandler();
    WeakReference<Object> registered = new WeakReference<>(handler);
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    long[] codeSum = {0};
    long warmUp = LOAD_EVENTS / 10;
    expectEquals("warm-up events the fixture saw", warmUp, dispatch(warmUp, codeSum));
    VmCensus before = VmCensus.take(CountingHandler.class);
    long start = System.nanoTime();
    long seen = dispatch(LOAD_EVENTS, codeSum);
    long took = System.nanoTime() - start;
    long leftLocals = XtFixture.localReferencesLeaked();
    VmCensus after = VmCensus.take(CountingHandler.class);
    System.out.println(VmCensus.describe("Xt path", before, after)
        + ", local references left by the last dispatch call " + leftLocals);
    System.out.printf("%d events in %d ms (%.2f us each)%n", LOAD_EVENTS, took / 1_000_000,
        took / 1000.0 / LOAD_EVENTS);

    expectEquals("events the fixture saw", (long) LOAD_EVENTS, seen);
    expectEquals("presses", (warmUp + LOAD_EVENTS) / 2, handler.presses());
    expectEquals("releases", (warmUp + LOAD_EVENTS) / 2, handler.releases());
    expectEquals("sum of the codes", codeSum[0], handler.codeSum());
    expectEquals("local references left on the dispatch thread", 0L, leftLocals);
    expectNothingGrew(before, after);
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    handler = null;
    expect("unregistration releases the handler", collected(registered));
    expectEquals("JAWT objects not given back", 0L, StandInJawt.outstanding());
  }

  static void expectNothingGrew(VmCensus before, VmCensus after) {
    before.expectTaken("before");
    after.expectTaken("after");
    expect("resident memory grew by " + (after.residentKilobytes - before.residentKilobytes)
            + " kB",
        after.residentKilobytes <= before.residentKilobytes + RESIDENT_SLACK_KB);
    expect("Java heap grew by " + (after.javaHeapBytes - before.javaHeapBytes) + " B",
        after.javaHeapBytes <= before.javaHeapBytes + HEAP_SLACK_BYTES);
    VmCensus.expectGlobalReferencesBack(before, after);
    expectEquals("file descriptors", before.fileDescriptors, after.fileDescriptors);
  }

  /**
   * One thread registers and unregisters the canvas in a loop, a handler of
   * its own each time (now and then two at once), while another dispatches
   * key events to it through Xt. Each handler is told right after its
   * unregistration returned; it must get no call from then on. (Xt holds its
   * own lock while it calls the handler, and the unregistration's widget
   * lookup takes that lock, so Xt itself leaves little room for a late call
   * here; the AWT path, where nothing of the kind helps, is checked the same
   * way in AwtStressTest.)
   */
  private static void concurrency() throws Exception {
    // The first registration brings in what the library keeps for good.
    NativeLibrary.registerKeyEventHandler(canvas, new CountingHandler());
    NativeLibrary.unregisterKeyEventHandler(canvas, null);
    VmCensus before = VmCensus.take(CountingHandler.class);

    AtomicBoolean stop = new AtomicBoolean();
    AtomicLong dispatched = new AtomicLong();
    Thread dispatcher = new Thread(() -> {
      while (!stop.get()) {
        dispatched.addAndGet(XtFixture.dispatchCrafted(38, 10));
        Thread.yield();
      }
    }, "Xt dispatch");
    RegistrationChurn.run(canvas, stop, dispatched, dispatcher);
    expectEquals("JAWT objects not given back", 0L, StandInJawt.outstanding());
    VmCensus after = VmCensus.take(CountingHandler.class);
    System.out.println(VmCensus.describe("after the registrations", before, after));
    VmCensus.expectGlobalReferencesBack(before, after);
  }
}
