package strokelink.testhandlers;

/**
 * Counts what it receives without keeping any of it, for long runs. Once its
 * registration is known to be over ({@link #unregistered}), every further
 * call is counted apart: the library must not call a handler after its
 * unregistration has returned. A call may be made to take a while, so that
 * an unregistration that does not wait for it would be seen to return while
 * it is still running.
 */
public class CountingHandler {
  private final int spinsPerCall;
  private long presses;
  private long releases;
  private long codeSum;
  private long callsAfterUnregistration;
  private volatile boolean unregistered;

  public CountingHandler() {
    this(0);
  }

  public CountingHandler(int spinsPerCall) {
    this.spinsPerCall = spinsPerCall;
  }

  public void notifyKeyPressed(short code) {
    count(true, code);
  }

  public void notifyKeyReleased(short code) {
    count(false, code);
  }

  private void count(boolean pressed, short code) {
    for (int spin = 0; spin < spinsPerCall; spin++) {
      Thread.onSpinWait();
    }
    record(pressed, code);
  }

  private synchronized void record(boolean pressed, short code) {
    if (unregistered) {
      callsAfterUnregistration++;
    }
    if (pressed) {
      presses++;
    } else {
      releases++;
    }
    codeSum += code;
  }

  /** Called right after the unregistration of this handler returned. */
  public void unregistered() {
    unregistered = true;
  }

  public synchronized long presses() {
    return presses;
  }

  public synchronized long releases() {
    return releases;
  }

  public synchronized long codeSum() {
    return codeSum;
  }

  public synchronized long callsAfterUnregistration() {
    return callsAfterUnregistration;
  }
}
