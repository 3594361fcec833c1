package strokelink.testhandlers;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Holds one thread at a point of the test's choosing until the test opens
 * it, so that a race can be played in a fixed order. A thread held longer
 * than the limit goes on: a library that makes the other side wait for it
 * cannot deadlock the test.
 */
public final class Gate {
  private final CountDownLatch reached = new CountDownLatch(1);
  private final CountDownLatch opened = new CountDownLatch(1);
  private final long limitMillis;
  private volatile boolean armed = true;

  public Gate(long limitMillis) {
    this.limitMillis = limitMillis;
  }

  /** Called at the point: the first thread to come is held there. */
  void pass() {
    if (!armed) {
      return;
    }
    armed = false;
    reached.countDown();
    try {
      opened.await(limitMillis, TimeUnit.MILLISECONDS);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }

  /** Whether a thread reached the point within five seconds. */
  public boolean awaitReached() throws InterruptedException {
    return reached.await(5, TimeUnit.SECONDS);
  }

  public void open() {
    opened.countDown();
  }
}
