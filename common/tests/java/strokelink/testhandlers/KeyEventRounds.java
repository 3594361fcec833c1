package strokelink.testhandlers;

import java.awt.AWTEvent;
import java.awt.Toolkit;
import java.awt.event.AWTEventListener;

/**
 * Many key events handed to the toolkit's listeners in a Java loop, the way
 * the AWT hands over each event it dispatches. The same event objects go
 * round again and again; the listeners are read afresh at each round, so a
 * listener added or removed meanwhile counts from the next round on.
 */
public final class KeyEventRounds {
  private KeyEventRounds() {}

  /** The events in order, rounds times, to the listeners of each round's start. */
  public static void dispatch(AWTEvent[] events, int rounds) {
    Toolkit toolkit = Toolkit.getDefaultToolkit();
    for (int round = 0; round < rounds; round++) {
      AWTEventListener[] listeners = toolkit.getAWTEventListeners();
      for (AWTEvent event : events) {
        for (AWTEventListener listener : listeners) {
          listener.eventDispatched(event);
        }
      }
    }
  }
}
