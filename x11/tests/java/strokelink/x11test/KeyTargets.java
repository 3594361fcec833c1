package strokelink.x11test;

import java.awt.Component;
import java.awt.KeyEventDispatcher;
import java.awt.KeyboardFocusManager;
import java.awt.event.KeyEvent;
import java.util.HashMap;
import java.util.Map;

/**
 * Where typed keys went: an application's key event dispatcher sees each key
 * event with the component it is dispatched to (the focus owner of the
 * moment), before the toolkit's listeners and the component's own, and
 * consumes nothing. Holds the components until cleared.
 */
final class KeyTargets implements KeyEventDispatcher {
  private final Map<Integer, Component> pressed = new HashMap<>();
  private final Map<Integer, Component> released = new HashMap<>();

  static KeyTargets install() {
    KeyTargets targets = new KeyTargets();
    KeyboardFocusManager.getCurrentKeyboardFocusManager().addKeyEventDispatcher(targets);
    return targets;
  }

  @Override
  public synchronized boolean dispatchKeyEvent(KeyEvent e) {
    if (e.getID() == KeyEvent.KEY_PRESSED) {
      pressed.putIfAbsent(e.getKeyCode(), e.getComponent()); // the first press, not its repeats
    } else if (e.getID() == KeyEvent.KEY_RELEASED) {
      released.put(e.getKeyCode(), e.getComponent());
    }
    notifyAll();
    return false;
  }

  synchronized void clear() {
    pressed.clear();
    released.clear();
  }

  /** Where the key's first press went since the last clear; null when none came in time. */
  Component awaitPress(int keyCode) throws InterruptedException {
    return await(pressed, keyCode);
  }

  /** Where the key's release went since the last clear; null when none came in time. */
  Component awaitRelease(int keyCode) throws InterruptedException {
    return await(released, keyCode);
  }

  private synchronized Component await(Map<Integer, Component> events, int keyCode)
      throws InterruptedException {
    long deadline = System.currentTimeMillis() + Keyboard.WAIT_MS;
    while (!events.containsKey(keyCode)) {
      long left = deadline - System.currentTimeMillis();
      if (left <= 0) {
        return null;
      }
      wait(left);
    }
    return events.get(keyCode);
  }
}
