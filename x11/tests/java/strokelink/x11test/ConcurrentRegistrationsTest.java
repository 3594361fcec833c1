package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.await;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.typeAndWait;

import java.awt.Canvas;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.Toolkit;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.locks.LockSupport;
import javax.swing.JPanel;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * Registrations made by several threads at once, on the JDK's own AWT with
 * real keys: the first ones a copy of the library ever gets, all released at
 * the same moment; and a stream of registrations and unregistrations from
 * worker threads while the event thread disposes and shows their frame,
 * which must not disturb the application's own calls.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType,
 * strokelink.rounds (6), strokelink.churnMillis (20,000).
 */
public final class ConcurrentRegistrationsTest {
  private static final int THREADS = 8;
  private static final int ROUNDS = Integer.getInteger("strokelink.rounds", 6);
  /** The least time between a frame's showing and its disposal, and back. */
  static final long AWT_PACE_MS = 100;
  private static final long CHURN_MS = Long.getLong("strokelink.churnMillis", 20_000);

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    Checks checks = new Checks();
    checks.add("firstRegistrationsAtOnce", ConcurrentRegistrationsTest::firstRegistrationsAtOnce);
    checks.add("registrationsWhileShownAndDisposed",
        ConcurrentRegistrationsTest::registrationsWhileShownAndDisposed);
    System.exit(checks.run(args) ? 0 : 1);
  }

  /** Half canvases, half focusable Swing panels. */
  private static Component component(String name, int i) {
    Component component;
    if (i % 2 == 0) {
      component = new Canvas();
    } else {
      JPanel panel = new JPanel();
      panel.setFocusable(true);
      component = panel;
    }
    component.setName(name + (i % 2 == 0 ? " canvas " : " panel ") + i);
    component.setPreferredSize(new Dimension(120, 80));
    return component;
  }

  // Each round, eight threads make the first registrations of a copy of the
  // library nobody has used yet (the application's own in round 0, then a
  // plugin loader's fresh copy), released together by a latch; each
  // component then gets one key, which its handler alone must report.
  private static void firstRegistrationsAtOnce() throws Exception {
    List<String> missed = new ArrayList<>();
    for (int round = 0; round < ROUNDS; round++) {
      LibraryCopy library =
          round == 0 ? LibraryCopy.application() : LibraryCopy.load("round" + round);
      Frame frame = new Frame("round " + round);
      frame.setName("round " + round + " frame");
      Component[] components = new Component[THREADS];
      EventQueue.invokeAndWait(() -> {
        frame.setLayout(new GridLayout(2, THREADS / 2));
        for (int i = 0; i < THREADS; i++) {
          components[i] = component(frame.getTitle(), i);
          frame.add(components[i]);
        }
        frame.pack();
      });
      show(frame);
      AuditedHandler[] handlers = new AuditedHandler[THREADS];
      List<Throwable> thrown = Collections.synchronizedList(new ArrayList<>());
      CountDownLatch ready = new CountDownLatch(THREADS);
      CountDownLatch go = new CountDownLatch(1);
      Thread[] threads = new Thread[THREADS];
      for (int i = 0; i < THREADS; i++) {
        int index = i;
        handlers[i] = new AuditedHandler(components[i].getName());
        threads[i] = new Thread(() -> {
          try {
            ready.countDown();
            go.await();
            library.register(components[index], handlers[index]);
          } catch (Throwable e) {
            thrown.add(e);
          }
        }, "registering " + i);
        threads[i].start();
      }
      expect("the registering threads are ready", ready.await(Keyboard.WAIT_MS, TimeUnit.MILLISECONDS));
      go.countDown();
      for (Thread thread : threads) {
        thread.join(Keyboard.WAIT_MS);
        expect(thread.getName() + " returned", !thread.isAlive());
      }
      expectEquals("exceptions out of the registrations", "[]", thrown.toString());
      try {
        for (Component component : components) {
          focus(component);
          typeAndWait(component, "AC01");
        }
        for (AuditedHandler handler : handlers) {
          String got = handler.takeEvents();
          if (!got.equals("P30 R30")) {
            missed.add(handler.name + ": <" + got + ">");
          }
          missed.addAll(handler.takeFaults());
        }
      } finally {
        for (Component component : components) {
          library.unregister(component);
        }
        EventQueue.invokeAndWait(frame::dispose);
      }
    }
    System.out.println(ROUNDS + " rounds of " + THREADS + " first registrations at once");
    expectEquals("registrations that did not report their component's key exactly once",
        "[]", missed.toString());
  }

  // Worker threads register and unregister a canvas and a Swing panel in
  // pairs, as fast as they can, while the event thread disposes and shows
  // their frame: the application's dispose() and setVisible() never throw,
  // no exception reaches any thread's uncaught-exception handler, and
  // afterwards a registration reports as usual and the toolkit listener is
  // gone with the last registration.
  private static void registrationsWhileShownAndDisposed() throws Exception {
    List<String> thrown = Collections.synchronizedList(new ArrayList<>());
    Thread.setDefaultUncaughtExceptionHandler(
        (thread, e) -> thrown.add("uncaught on " + thread.getName() + ": " + describe(e)));
    int listeners = Toolkit.getDefaultToolkit().getAWTEventListeners().length;
    Frame frame = new Frame("shown and disposed");
    frame.setName("shown and disposed frame");
    Component[] components = {component("churned", 0), component("churned", 1)};
    EventQueue.invokeAndWait(() -> {
      frame.setLayout(new GridLayout(1, 2));
      for (Component component : components) {
        frame.add(component);
      }
      frame.pack();
    });
    show(frame);
    AtomicBoolean stop = new AtomicBoolean();
    AtomicLong pairs = new AtomicLong();
    List<Thread> workers = new ArrayList<>();
    for (Component component : components) {
      for (int i = 0; i < 2; i++) {
        Thread worker = new Thread(() -> {
          while (!stop.get()) {
            try {
              NativeLibrary.registerKeyEventHandler(component, new AuditedHandler("churned"));
              NativeLibrary.unregisterKeyEventHandler(component, null);
            } catch (Throwable e) {
              thrown.add("out of a registration or unregistration: " + describe(e));
            }
            pairs.incrementAndGet();
            LockSupport.parkNanos(1_000_000);
          }
        }, "registering " + component.getName() + " " + i);
        workers.add(worker);
        worker.start();
      }
    }
    long cycles = 0;
    long deadline = System.currentTimeMillis() + CHURN_MS;
    try {
      while (System.currentTimeMillis() < deadline) {
        EventQueue.invokeAndWait(() -> {
          try {
            frame.dispose();
          } catch (Throwable e) {
            thrown.add("out of dispose(): " + describe(e));
          }
        });
        Thread.sleep(AWT_PACE_MS);
        EventQueue.invokeAndWait(() -> {
          try {
            frame.setVisible(true);
          } catch (Throwable e) {
            thrown.add("out of setVisible(true): " + describe(e));
          }
        });
        await("the frame is focused again", frame::isFocused);
        cycles++;
        // A pace the AWT takes without X errors of its own: disposing and
        // showing a frame faster makes its X error handler trip -Xcheck:jni,
        // without the library as with it.
        Thread.sleep(AWT_PACE_MS);
      }
    } finally {
      stop.set(true);
      for (Thread worker : workers) {
        worker.join(Keyboard.WAIT_MS);
      }
    }
    System.out.println(cycles + " disposals and showings, " + pairs.get()
        + " registration and unregistration pairs");
    for (Thread worker : workers) {
      expect(worker.getName() + " stopped", !worker.isAlive());
    }
    synchronized (thrown) {
      expectEquals(thrown.size() + " exceptions", "[]",
          thrown.subList(0, Math.min(thrown.size(), 5)).toString());
    }
    expect("the frame was disposed and shown again", cycles >= 5);
    expect("registrations came and went meanwhile", pairs.get() >= 1000);

    try {
      show(frame);
      AuditedHandler handler = new AuditedHandler("after the churn");
      NativeLibrary.registerKeyEventHandler(components[0], handler);
      focus(components[0]);
      typeAndWait(components[0], "AC01");
      expectEquals("a registration after the churn", "P30 R30", handler.takeEvents());
      expectEquals("what its calls showed", "[]", handler.takeFaults().toString());
      NativeLibrary.unregisterKeyEventHandler(components[0], null);
      expectEquals("toolkit listeners once nothing is registered", listeners,
          Toolkit.getDefaultToolkit().getAWTEventListeners().length);
    } finally {
      EventQueue.invokeAndWait(frame::dispose);
    }
  }

  /** The exception and where in the AWT it was thrown (else where at all). */
  private static String describe(Throwable e) {
    StackTraceElement[] trace = e.getStackTrace();
    for (StackTraceElement frame : trace) {
      if (frame.getClassName().startsWith("java.awt.")) {
        return e + " at " + frame;
      }
    }
    return e + (trace.length > 0 ? " at " + trace[0] : "");
  }
}
