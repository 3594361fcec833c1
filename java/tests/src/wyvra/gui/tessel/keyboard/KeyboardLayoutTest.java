package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.awt.Rectangle;
import java.awt.geom.Area;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The key monitor's keyboard table, generated from xkb-data at build time:
 * the 105 keys of an ISO PC keyboard, each with its code and a name, placed
 * without overlap where a PC keyboard has them; and the labels drawn on them.
 */
public final class KeyboardLayoutTest {
  /** XKB name, code: the keys whose codes differ most between keyboards and builds. */
  private static final Object[][] CODES = {
      {"ESC", 1}, {"AC01", 30}, {"BKSL", 43}, {"LSGT", 86}, {"RTRN", 28}, {"RALT", 105},
      {"RCTL", 101}, {"LWIN", 107}, {"RWIN", 108}, {"MENU", 109}, {"PRSC", 103},
      {"PAUS", 102}, {"HOME", 89}, {"KPEN", 100}, {"KPDV", 104}, {"KP0", 82}, {"NMLK", 69},
  };

  /** Code, the lines its key says. */
  private static final Object[][] LABELS = {
      {30, "A"}, {101, "Control|R"}, {26, "["}, {40, "'"}, {43, "\\"}, {55, "KP|*"},
      {74, "KP|-"}, {100, "KP|Enter"}, {240, "ISO|0x2B"}, {200, "unnamed"},
  };

  private static final Map<String, KeyCap> BY_NAME = new HashMap<>();

  public static void main(String[] args) {
    for (KeyCap key : Pc105Layout.KEYS) {
      BY_NAME.put(key.xkbName, key);
    }
    new Checks()
        .add("keysCodesAndNames", KeyboardLayoutTest::keysCodesAndNames)
        .add("noKeysOverlap", KeyboardLayoutTest::noKeysOverlap)
        .add("isoPlaces", KeyboardLayoutTest::isoPlaces)
        .add("labels", KeyboardLayoutTest::labels)
        .runAndExit();
  }

  private static void keysCodesAndNames() {
    expectEquals("keys", 105, Pc105Layout.KEYS.length);
    Set<Short> codes = new HashSet<>();
    for (KeyCap key : Pc105Layout.KEYS) {
      expect("code " + key.code + " is on one key only", codes.add(key.code));
      expect(key.xkbName + " (" + key.code + ") has a name",
          !KeyNames.nameOf(key.code).startsWith("code "));
    }
    for (Object[] expected : CODES) {
      KeyCap key = BY_NAME.get((String) expected[0]);
      expect("the drawing has " + expected[0], key != null);
      expectEquals("the code of " + expected[0], (short) (int) (Integer) expected[1], key.code);
    }
  }

  private static void noKeysOverlap() {
    Rectangle board = new Rectangle(0, 0, Pc105Layout.WIDTH, Pc105Layout.HEIGHT);
    for (int i = 0; i < Pc105Layout.KEYS.length; i++) {
      KeyCap key = Pc105Layout.KEYS[i];
      expect(key.xkbName + " lies on the keyboard", board.contains(key.bounds()));
      for (int j = i + 1; j < Pc105Layout.KEYS.length; j++) {
        Area shared = new Area(key.outline);
        shared.intersect(new Area(Pc105Layout.KEYS[j].outline));
        expect(key.xkbName + " and " + Pc105Layout.KEYS[j].xkbName + " overlap", shared.isEmpty());
      }
    }
  }

  /** Where an ISO PC keyboard has its keys, relative to each other. */
  private static void isoPlaces() {
    expectEquals("Escape's corner", new Rectangle(0, 0, 180, 180), bounds("ESC"));
    expect("the ISO key sits between left Shift and Z",
        leftOf("LFSH", "LSGT") && leftOf("LSGT", "AB01") && sameRow("LFSH", "LSGT", "AB01"));
    Rectangle beside = bounds("BKSL");
    expect("the home row's last key has Enter's lower part just right of it",
        sameRow("AC11", "BKSL") && leftOf("AC11", "BKSL")
            && BY_NAME.get("RTRN").outline.contains(
                beside.x + beside.width + 15, beside.y + beside.height / 2));
    expect("Enter spans two rows and is not a rectangle",
        bounds("RTRN").height > bounds("AD12").height * 2
            && !new Area(BY_NAME.get("RTRN").outline).isRectangular());
    expect("the bottom row: Ctrl, Windows, Alt, space, AltGr, Windows, Menu, Ctrl",
        sameRow("LCTL", "LWIN", "LALT", "SPCE", "RALT", "RWIN", "MENU", "RCTL")
            && leftOf("LCTL", "LWIN") && leftOf("LWIN", "LALT") && leftOf("LALT", "SPCE")
            && leftOf("SPCE", "RALT") && leftOf("RALT", "RWIN") && leftOf("RWIN", "MENU")
            && leftOf("MENU", "RCTL"));
    expect("the navigation block lies between the letters and the keypad",
        leftOf("RTRN", "DELE") && leftOf("PGDN", "KP7") && leftOf("RCTL", "LEFT"));
    expect("keypad Enter stands under keypad plus, as tall",
        bounds("KPEN").x == bounds("KPAD").x && bounds("KPEN").y > bounds("KPAD").y
            && bounds("KPEN").height == bounds("KPAD").height);
    expect("the function keys come in groups of four, set apart from Escape and each other",
        gap("ESC", "FK01") > gap("FK01", "FK02") && gap("FK04", "FK05") > gap("FK01", "FK02")
            && gap("FK01", "FK02") > 0 && gap("FK02", "FK03") == gap("FK01", "FK02"));
    expect("the space bar is wider than five letter keys",
        bounds("SPCE").width > 5 * bounds("AC01").width);
  }

  private static void labels() {
    for (Object[] label : LABELS) {
      short code = (short) (int) (Integer) label[0];
      expectEquals("the label of " + code, label[1],
          String.join("|", Arrays.asList(KeyCapLabels.linesOf(code))));
    }
  }

  private static Rectangle bounds(String name) {
    KeyCap key = BY_NAME.get(name);
    expect("the drawing has " + name, key != null);
    return key.bounds();
  }

  private static boolean leftOf(String left, String right) {
    return bounds(left).x + bounds(left).width <= bounds(right).x;
  }

  private static int gap(String left, String right) {
    return bounds(right).x - (bounds(left).x + bounds(left).width);
  }

  private static boolean sameRow(String... names) {
    for (String name : names) {
      if (bounds(name).y != bounds(names[0]).y) {
        return false;
      }
    }
    return true;
  }
}
