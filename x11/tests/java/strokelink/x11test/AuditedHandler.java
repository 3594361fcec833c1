package strokelink.x11test;

import java.awt.EventQueue;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * A recording handler that also notes what no call may be: one off the event
 * dispatch thread, one after its last registration's unregistration returned.
 * Knows which keys it was told are down; counts its presses and releases,
 * and lets a test wait for a count.
 */
public class AuditedHandler extends RecordingHandler {
  final String name;
  private final Set<Short> held = new HashSet<>();
  private final List<String> faults = new ArrayList<>();
  private int presses;
  private int releases;
  private boolean retired;

  AuditedHandler(String name) {
    this.name = name;
  }

  @Override
  public void notifyKeyPressed(short code) {
    audit("P" + code);
    synchronized (this) {
      held.add(code);
      presses++;
      notifyAll();
    }
    super.notifyKeyPressed(code);
  }

  @Override
  public void notifyKeyReleased(short code) {
    audit("R" + code);
    synchronized (this) {
      // A release without a press is no fault: a key pressed elsewhere may
      // come up here.
      held.remove(code);
      releases++;
      notifyAll();
    }
    super.notifyKeyReleased(code);
  }

  private synchronized void audit(String event) {
    if (!EventQueue.isDispatchThread()) {
      faults.add(name + ": " + event + " on thread \"" + Thread.currentThread().getName() + "\"");
    }
    if (retired) {
      faults.add(name + ": " + event + " after its unregistration returned");
    }
  }

  /** Its last registration's unregistration returned: no call may come from now on. */
  synchronized void retire() {
    retired = true;
  }

  /** Registered again. */
  synchronized void revive() {
    retired = false;
  }

  synchronized List<String> takeFaults() {
    List<String> taken = new ArrayList<>(faults);
    faults.clear();
    return taken;
  }

  synchronized Set<Short> heldKeys() {
    return new HashSet<>(held);
  }

  synchronized int presses() {
    return presses;
  }

  synchronized int releases() {
    return releases;
  }

  /** Waits until it has had that many releases; false when they did not come in time. */
  synchronized boolean awaitReleases(int count) throws InterruptedException {
    long deadline = System.currentTimeMillis() + Keyboard.WAIT_MS;
    while (releases < count) {
      long left = deadline - System.currentTimeMillis();
      if (left <= 0) {
        return false;
      }
      wait(left);
    }
    return true;
  }
}
