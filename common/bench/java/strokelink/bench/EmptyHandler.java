package strokelink.bench;

/** A handler whose methods do nothing: what is timed is the way to them. */
public final class EmptyHandler {
  public void notifyKeyPressed(short code) {}

  public void notifyKeyReleased(short code) {}
}
