package strokelink.bench;

/** Counts what it receives, so a benchmark can check its path before timing it. */
public final class CountingHandler {
  public int presses;
  public int releases;
  public int lastCode = -1;

  public void notifyKeyPressed(short code) {
    presses++;
    lastCode = code;
  }

  public void notifyKeyReleased(short code) {
    releases++;
    lastCode = code;
  }
}
