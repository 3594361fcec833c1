package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/** What the key monitor shows of each key after a sequence of presses and releases. */
public final class KeyStatesTest {
  /** Drawn keys: A, S, D, right Ctrl. */
  private static final List<Short> DRAWN = codes(30, 31, 32, 101);

  /**
   * Events (+code: press, -code: release), then the keys held in press order,
   * the extras in arrival order, the keys seen.
   */
  private static final Object[][] CASES = {
      {"", "", "", ""},
      {"+30", "30", "", "30"},
      {"+30 -30", "", "", "30"},
      {"+101 +30 +31", "101 30 31", "", "30 31 101"},
      {"+101 +30 -101 +31", "30 31", "", "30 31 101"},
      // A held key repeats its press: it is held once, where it was first pressed.
      {"+30 +31 +30 +30", "30 31", "", "30 31"},
      // A release of a key never pressed (held before the window had the keyboard).
      {"-32", "", "", "32"},
      {"+125 -125 +200 +125", "200 125", "125 200", "125 200"},
      {"+30 +240 -30", "240", "240", "30 240"},
  };

  private static final short[] ALL = {30, 31, 32, 101, 125, 200, 240};

  public static void main(String[] args) {
    new Checks().add("sequences", KeyStatesTest::sequences).runAndExit();
  }

  private static void sequences() {
    for (Object[] test : CASES) {
      KeyStates states = new KeyStates(DRAWN);
      String events = (String) test[0];
      for (String event : events.isEmpty() ? new String[0] : events.split(" ")) {
        states.record(Short.parseShort(event.substring(1)), event.charAt(0) == '+');
      }
      List<Short> heldByQuery = new ArrayList<>();
      List<Short> seen = new ArrayList<>();
      for (short code : ALL) {
        if (states.isHeld(code)) {
          heldByQuery.add(code);
        }
        if (states.wasSeen(code)) {
          seen.add(code);
        }
      }
      expectEquals("held after " + events, codes((String) test[1]), states.held());
      expectEquals("isHeld after " + events, sorted(codes((String) test[1])), heldByQuery);
      expectEquals("extras after " + events, codes((String) test[2]), states.extras());
      expectEquals("seen after " + events, codes((String) test[3]), seen);
    }
  }

  private static List<Short> codes(int... codes) {
    List<Short> list = new ArrayList<>();
    for (int code : codes) {
      list.add((short) code);
    }
    return list;
  }

  private static List<Short> codes(String codes) {
    return codes.isEmpty() ? new ArrayList<>()
                           : codes(Arrays.stream(codes.split(" ")).mapToInt(Integer::parseInt)
                                       .toArray());
  }

  private static List<Short> sorted(List<Short> codes) {
    List<Short> copy = new ArrayList<>(codes);
    copy.sort(null);
    return copy;
  }
}
