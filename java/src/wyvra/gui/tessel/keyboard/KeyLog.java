package wyvra.gui.tessel.keyboard;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * The key monitor's handler: keeps the latest key events, numbered from 1 in
 * arrival order, and tells a listener of each new one. Its methods may be
 * called on any thread.
 */
final class KeyLog {
  /** One reported key event. */
  static final class Entry {
    final int number;
    final short code;
    final boolean pressed;

    Entry(int number, short code, boolean pressed) {
      this.number = number;
      this.code = code;
      this.pressed = pressed;
    }

    /** E.g. "   12  press     100  KP_Enter". */
    String line() {
      return String.format("%5d  %-7s %5d  %s", number, pressed ? "press" : "release", code,
          KeyNames.nameOf(code));
    }
  }

  private final int capacity;
  private final ArrayDeque<Entry> entries = new ArrayDeque<>();
  private int count;
  private volatile Runnable onNewEntry = () -> {};

  KeyLog(int capacity) {
    this.capacity = capacity;
  }

  /** Runs the action after each new entry, on the thread that reported it. */
  void onNewEntry(Runnable action) {
    onNewEntry = action;
  }

  public void notifyKeyPressed(short code) {
    add(code, true);
  }

  public void notifyKeyReleased(short code) {
    add(code, false);
  }

  private void add(short code, boolean pressed) {
    synchronized (this) {
      entries.addFirst(new Entry(++count, code, pressed));
      if (entries.size() > capacity) {
        entries.removeLast();
      }
    }
    onNewEntry.run();
  }

  /** The kept entries, latest first. */
  synchronized List<Entry> latest() {
    return new ArrayList<>(entries);
  }

  /** How many events were reported in all. */
  synchronized int count() {
    return count;
  }

  /** The kept entries' lines, latest first. */
  synchronized List<String> lines() {
    List<String> lines = new ArrayList<>();
    for (Entry entry : entries) {
      lines.add(entry.line());
    }
    return lines;
  }
}
