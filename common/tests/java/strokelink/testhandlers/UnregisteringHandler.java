package strokelink.testhandlers;

/**
 * Unregisters its own component from inside its press, through a native
 * method that the test binds to its way of unregistering.
 */
public class UnregisteringHandler extends EventLog {
  public void notifyKeyPressed(short code) {
    record("P", code);
    unregisterOwnComponent();
  }

  public void notifyKeyReleased(short code) {
    record("R", code);
  }

  private native void unregisterOwnComponent();
}
