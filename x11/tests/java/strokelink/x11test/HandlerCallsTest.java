package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.await;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;
import static strokelink.x11test.Keyboard.typeAndWait;

import java.awt.EventQueue;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.Function;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * Which handler is called, where, and where what it throws goes, on the
 * JDK's own AWT with real keys: of a component registered twice, the one
 * registered earlier, whatever the library did with other registrations
 * meanwhile; only on the event dispatch thread, the releases
 * at the loss of the window included whatever thread takes the window away;
 * and an exception or error out of a handler reaches the uncaught-exception
 * handler of the thread that called it, as one out of an AWT listener does,
 * with the next key reported as usual.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class HandlerCallsTest {
  private static final List<String> uncaught = new ArrayList<>();

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    Thread.setDefaultUncaughtExceptionHandler((thread, e) -> {
      synchronized (uncaught) {
        uncaught.add(thread.getName() + ": " + e);
      }
    });
    Checks checks = new Checks();
    checks.add("handlerThrows", HandlerCallsTest::handlerThrows);
    checks.add("onTheEventThread", HandlerCallsTest::onTheEventThread);
    checks.add("earliestRegistration", HandlerCallsTest::earliestRegistration);
    System.exit(checks.run(args) ? 0 : 1);
  }

  /** What the handler throws, by the event it was called for. */
  private static final Object[][] THROWN = {
      {"a runtime exception", (Function<String, Throwable>) IllegalStateException::new},
      {"an error", (Function<String, Throwable>) HandlerError::new},
  };

  static final class HandlerError extends Error {
    private static final long serialVersionUID = 1;

    HandlerError(String message) {
      super(message);
    }
  }

  /** Throws from every call of the first key it sees, after recording it. */
  static final class ThrowingHandler extends AuditedHandler {
    private final Function<String, Throwable> thrown;

    ThrowingHandler(Function<String, Throwable> thrown) {
      super("throwing");
      this.thrown = thrown;
    }

    @Override
    protected synchronized void record(String event) {
      super.record(event);
      if (event.endsWith("30")) {
        Throwable e = thrown.apply("handler failed on " + event);
        if (e instanceof Error) {
          throw (Error) e;
        }
        throw (RuntimeException) e;
      }
    }
  }

  @SuppressWarnings("unchecked")
  private static void handlerThrows() throws Exception {
    for (Object[] c : THROWN) {
      String what = (String) c[0];
      Function<String, Throwable> thrown = (Function<String, Throwable>) c[1];
      CanvasFrame window = new CanvasFrame(what);
      ThrowingHandler handler = new ThrowingHandler(thrown);
      synchronized (uncaught) {
        uncaught.clear();
      }
      NativeLibrary.registerKeyEventHandler(window.canvas, handler);
      try {
        show(window.frame);
        focus(window.canvas);
        typeAndWait(window.canvas, "AC01", "AC02");
        expectEquals(what + ": what the handler got", "P30 R30 P31 R31", handler.takeEvents());
        String edt = eventThreadName();
        synchronized (uncaught) {
          expectEquals(what + ": what reached the uncaught-exception handler",
              List.of(edt + ": " + thrown.apply("handler failed on P30"),
                  edt + ": " + thrown.apply("handler failed on R30")).toString(),
              uncaught.toString());
        }
        expectEquals(what + ": what its calls showed", "[]", handler.takeFaults().toString());
      } finally {
        NativeLibrary.unregisterKeyEventHandler(window.canvas, null);
        EventQueue.invokeAndWait(window.frame::dispose);
      }
    }
  }

  // A component registered twice, its second registration made after
  // another component's registration ended (so that it may take the place
  // that one left): the earlier registration reports, and after one
  // unregistration, which ends the earlier, the later one does.
  private static void earliestRegistration() throws Exception {
    CanvasFrame window = new CanvasFrame("registered twice");
    CanvasFrame other = new CanvasFrame("registered before");
    AuditedHandler earlier = new AuditedHandler("earlier");
    AuditedHandler later = new AuditedHandler("later");
    try {
      NativeLibrary.registerKeyEventHandler(other.canvas, new AuditedHandler("other"));
      NativeLibrary.registerKeyEventHandler(window.canvas, earlier);
      NativeLibrary.unregisterKeyEventHandler(other.canvas, null);
      NativeLibrary.registerKeyEventHandler(window.canvas, later);
      show(window.frame);
      focus(window.canvas);
      typeAndWait(window.canvas, "AC01");
      expectEquals("the earlier registration", "P30 R30", earlier.takeEvents());
      expectEquals("the later registration", "", later.takeEvents());
      NativeLibrary.unregisterKeyEventHandler(window.canvas, null);
      earlier.retire();
      typeAndWait(window.canvas, "AC02");
      expectEquals("the later registration, once the earlier ended", "P31 R31",
          later.takeEvents());
      expectEquals("the earlier registration, ended", "", earlier.takeEvents());
      List<String> faults = new ArrayList<>(earlier.takeFaults());
      faults.addAll(later.takeFaults());
      expectEquals("what their calls showed", "[]", faults.toString());
    } finally {
      NativeLibrary.unregisterKeyEventHandler(window.canvas, null);
      NativeLibrary.unregisterKeyEventHandler(window.canvas, null);
      EventQueue.invokeAndWait(window.frame::dispose);
      EventQueue.invokeAndWait(other.frame::dispose);
    }
  }

  private static String eventThreadName() throws Exception {
    String[] name = new String[1];
    EventQueue.invokeAndWait(() -> name[0] = Thread.currentThread().getName());
    return name[0];
  }

  /**
   * Ways the registered canvas loses its window while a key is held, each on
   * a thread of its own, and whether the event thread is kept busy
   * meanwhile: the focus loss that follows cannot then be dispatched first.
   * (Window.dispose itself runs on the event thread.)
   */
  private static final Object[][] WINDOW_LOSSES = {
      {"the frame disposed", (Function<CanvasFrame, Runnable>) w -> w.frame::dispose, false},
      {"the canvas removed from its frame",
          (Function<CanvasFrame, Runnable>) w -> () -> w.frame.remove(w.canvas), true},
      {"the frame emptied", (Function<CanvasFrame, Runnable>) w -> w.frame::removeAll, true},
  };

  // Typed keys, and a key held while the window goes from under it on a
  // thread other than the event thread: every call on the event thread, the
  // release included.
  @SuppressWarnings("unchecked")
  private static void onTheEventThread() throws Exception {
    for (Object[] c : WINDOW_LOSSES) {
      String what = (String) c[0];
      CanvasFrame window = new CanvasFrame(what);
      AuditedHandler handler = new AuditedHandler(what);
      NativeLibrary.registerKeyEventHandler(window.canvas, handler);
      try {
        show(window.frame);
        focus(window.canvas);
        typeAndWait(window.canvas, "AC01");
        type("+AC02");
        await(what + ": the press reported", () -> handler.presses() >= 2);
        Thread taker = new Thread(((Function<CanvasFrame, Runnable>) c[1]).apply(window),
            "taking the window away");
        CountDownLatch taken = new CountDownLatch(1);
        if ((Boolean) c[2]) {
          CountDownLatch busy = new CountDownLatch(1);
          EventQueue.invokeLater(() -> {
            busy.countDown();
            try {
              taken.await(Keyboard.WAIT_MS, TimeUnit.MILLISECONDS);
            } catch (InterruptedException e) {
              Thread.currentThread().interrupt();
            }
          });
          busy.await();
        }
        taker.start();
        taker.join(Keyboard.WAIT_MS);
        taken.countDown();
        expect(what + ": done", !taker.isAlive());
        expect(what + ": the release reported", handler.awaitReleases(2));
        type("-AC02");
        EventQueue.invokeAndWait(() -> {});
        String got = handler.takeEvents();
        expect(what + ": a stroke, then a held key (repeated, maybe) and its one release: " + got,
            got.matches("P30 R30 P31( P31)* R31"));
        expectEquals(what + ": what its calls showed", "[]", handler.takeFaults().toString());
      } finally {
        NativeLibrary.unregisterKeyEventHandler(window.canvas, null);
        EventQueue.invokeAndWait(window.frame::dispose);
      }
    }
  }
}
