package wyvra.gui.tessel.keyboard;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;

/**
 * The key monitor's handler: keeps the latest key events, numbered from 1 in
 * arrival order, and hands each new one to a listener. Its methods may be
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
  private volatile Consumer<Entry> onNewEntry = entry -> {};

  KeyLog(int capacity) {
    this.capacity = capacity;
  }

  /** Gives each new entry to the action, on the thread that reported it. */
  void onNewEntry(Consumer<Entry> action) {
    onNewEntry = action;
  }

  public void notifyKeyPressed(short code) {
    add(code, true);
  }

  public void notifyKeyReleased(short code) {
    add(code, false);
  }

  private void add(short code, boolean pressed) {
    Entry entry;
    synchronized (this) {
      entry = new Entry(++count, code, pressed);
      entries.addFirst(entry);
      if (entries.size() > capacity) {
        entries.removeLast();
      }
    }
    onNewEntry.accept(entry);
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
