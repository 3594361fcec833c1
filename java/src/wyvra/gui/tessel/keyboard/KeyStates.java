package wyvra.gui.tessel.keyboard;

import java.util.ArrayList;
import java.util.Collection;
import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/**
 * What the key monitor shows of each key: held now, seen at least once, and
 * the keys that are not on its drawing, in the order they first came. Its
 * methods may be called on any thread.
 */
final class KeyStates {
  private final Set<Short> drawn;
  /** In the order they were pressed. */
  private final Set<Short> held = new LinkedHashSet<>();
  private final Set<Short> seen = new HashSet<>();
  private final Set<Short> extras = new LinkedHashSet<>();

  /** DRAWN: the codes of the keys the drawing has. */
  KeyStates(Collection<Short> drawn) {
    this.drawn = new HashSet<>(drawn);
  }

  synchronized void record(short code, boolean pressed) {
    seen.add(code);
    if (!drawn.contains(code)) {
      extras.add(code);
    }
    if (pressed) {
      held.add(code);
    } else {
      held.remove(code);
    }
  }

  synchronized boolean isHeld(short code) {
    return held.contains(code);
  }

  synchronized boolean wasSeen(short code) {
    return seen.contains(code);
  }

  /** The keys held now, in the order they were pressed. */
  synchronized List<Short> held() {
    return new ArrayList<>(held);
  }

  /** The keys not on the drawing that came, in the order they first came. */
  synchronized List<Short> extras() {
    return new ArrayList<>(extras);
  }
}
