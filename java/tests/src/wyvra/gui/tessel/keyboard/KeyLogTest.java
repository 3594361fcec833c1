package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.util.Arrays;

/** The key monitor's log: what it keeps, in which order, and its lines. */
public final class KeyLogTest {
  public static void main(String[] args) {
    new Checks()
        .add("keepsTheLatest", KeyLogTest::keepsTheLatest)
        .add("lines", KeyLogTest::lines)
        .runAndExit();
  }

  private static void keepsTheLatest() {
    StringBuilder told = new StringBuilder();
    KeyLog log = new KeyLog(3);
    log.onNewEntry(entry -> told.append(entry.number).append(' '));
    log.notifyKeyPressed((short) 30);
    log.notifyKeyReleased((short) 30);
    log.notifyKeyPressed((short) 101);
    log.notifyKeyPressed((short) 28);
    log.notifyKeyReleased((short) 101);
    StringBuilder kept = new StringBuilder();
    for (KeyLog.Entry entry : log.latest()) {
      kept.append(entry.number).append(entry.pressed ? 'P' : 'R').append(entry.code).append(' ');
    }
    expectEquals("kept, latest first", "5R101 4P28 3P101 ", kept.toString());
    expectEquals("events in all", 5, log.count());
    expectEquals("entries given to the listener", "1 2 3 4 5 ", told.toString());
  }

  private static void lines() {
    KeyLog log = new KeyLog(10);
    log.notifyKeyPressed((short) 100);
    log.notifyKeyReleased((short) 100);
    log.notifyKeyPressed((short) 241);
    expectEquals("lines", Arrays.asList(
        "    3  press     241  code 241",
        "    2  release   100  KP_Enter",
        "    1  press     100  KP_Enter"), log.lines());
  }
}
