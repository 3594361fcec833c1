package wyvra.gui.tessel.keyboard;

import java.util.HashMap;
import java.util.Map;

/**
 * What a drawn key says: its {@link KeyNames} name, one line per part of the
 * name between underscores. A name that spells out a punctuation character
 * ("bracketleft") is shown as the character, which is what the key of a US
 * keyboard carries and fits a key at any size.
 */
final class KeyCapLabels {
  private static final Map<String, String> CHARACTERS = new HashMap<>();

  static {
    String[][] pairs = {
        {"grave", "`"}, {"minus", "-"}, {"equal", "="}, {"bracketleft", "["},
        {"bracketright", "]"}, {"semicolon", ";"}, {"apostrophe", "'"}, {"backslash", "\\"},
        {"comma", ","}, {"period", "."}, {"slash", "/"}, {"less", "<"}, {"Multiply", "*"},
        {"Divide", "/"}, {"Subtract", "-"}, {"Add", "+"}, {"Decimal", "."},
    };
    for (String[] pair : pairs) {
      CHARACTERS.put(pair[0], pair[1]);
    }
  }

  private KeyCapLabels() {}

  static String[] linesOf(short code) {
    String name = KeyNames.nameOf(code);
    if (name.equals("code " + code)) {
      return new String[] {"unnamed"};
    }
    String[] parts = name.split("_");
    for (int i = 0; i < parts.length; i++) {
      parts[i] = CHARACTERS.getOrDefault(parts[i], parts[i]);
    }
    return parts;
  }
}
