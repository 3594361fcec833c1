package strokelink.x11test;

import static strokelink.x11test.Checks.collected;
import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;

import java.awt.Component;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import strokelink.testhandlers.CountingHandler;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * One thread registers and unregisters a component in a loop (one round in
 * four stacks two registrations) while a dispatcher thread delivers its key
 * events; afterwards no handler may have been called after its
 * unregistration returned, and the handlers sampled must be collectable.
 * Every handler is held until the dispatcher has stopped, so that a call
 * that comes late, even after the loop's last look, is still counted.
 */
final class RegistrationChurn {
  private long registrations;
  private long delivered;
  private long late;
  private final List<WeakReference<Object>> sampled = new ArrayList<>();
  private final List<CountingHandler> held = new ArrayList<>();

  private RegistrationChurn() {}

  /** Runs the dispatcher (until stop is set) beside the registration loop. */
  static void run(Component component, AtomicBoolean stop, AtomicLong dispatched,
      Thread dispatcher) throws Exception {
    RegistrationChurn churn = new RegistrationChurn();
    dispatcher.start();
    long start = System.currentTimeMillis();
    try {
      while (!XtStressTest.enough(churn.registrations, System.currentTimeMillis() - start)) {
        churn.round(component);
      }
    } finally {
      stop.set(true);
      dispatcher.join();
    }
    System.out.println(churn.registrations + " registration rounds, " + dispatched.get()
        + " events dispatched, " + churn.delivered + " notifications");
    expectEquals("calls after unregistration returned", 0L, churn.late);
    long lateByTheEnd = 0;
    for (CountingHandler handler : churn.held) {
      lateByTheEnd += handler.callsAfterUnregistration();
    }
    expectEquals("calls after unregistration returned, once dispatching stopped", 0L,
        lateByTheEnd);
    churn.held.clear();
    expect("registrations came and went", churn.registrations >= XtStressTest.MIN_REGISTRATIONS);
    expect("events were reported meanwhile", churn.delivered > 0);
    for (WeakReference<Object> handler : churn.sampled) {
      expect("an unregistered handler is released", collected(handler));
    }
  }

  private void round(Component component) {
    boolean stacked = registrations % 4 == 0;
    List<CountingHandler> handlers = new ArrayList<>();
    for (int i = 0; i < (stacked ? 2 : 1); i++) {
      CountingHandler handler = new CountingHandler(100);
      handlers.add(handler);
      NativeLibrary.registerKeyEventHandler(component, handler);
    }
    expect("the handler was called while registered", XtStressTest.awaitFirstCall(handlers.get(0)));
    for (CountingHandler handler : handlers) {
      NativeLibrary.unregisterKeyEventHandler(component, handler);
    }
    for (CountingHandler handler : handlers) {
      handler.unregistered();
      held.add(handler);
      if (registrations % 64 == 0) {
        sampled.add(new WeakReference<>(handler));
      }
    }
    for (int spin = 0; spin < 50; spin++) {
      Thread.yield();
    }
    for (CountingHandler handler : handlers) {
      late += handler.callsAfterUnregistration();
      delivered += handler.presses() + handler.releases();
    }
    registrations++;
  }
}
