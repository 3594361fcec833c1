package wyvra.gui.tessel.keyboard;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.Toolkit;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import java.util.List;

/**
 * The key monitor's registered component: the keyboard with the keys held
 * now lit and the keys seen shaded, the keys not on it in a row below, a
 * line of the keys held now, the latest key in the other numberings
 * (KeyCodes), and beside it the latest entries of the log.
 */
final class KeyView extends Canvas {
  private static final long serialVersionUID = 1L;
  private static final int MARGIN = 12;
  private static final String FOCUSED =
      "Type: keys held now are lit, keys seen before are shaded.";
  private static final String UNFOCUSED = "Click here to give this window the keyboard.";
  private static final String EXTRAS = "Keys not on the drawing:";
  private static final String NO_EXTRAS = "none yet (multimedia keys, Japanese keys)";
  private static final String HEADING = "    #  event    code  key";
  /** Wide enough for an entry with a long key name and a count of repeats. */
  private static final String WIDEST_ENTRY = "99999  release 99999  Scroll_Lock  x99";
  private static final Color FOCUS_COLOR = new Color(0x1a5fb4);
  private static final Color BACKGROUND = new Color(0xf6f5f4);
  private static final Font TEXT = new Font(Font.SANS_SERIF, Font.PLAIN, 14);
  private static final Font HELD_TEXT = TEXT.deriveFont(Font.BOLD, 15f);
  private static final Font LOG = new Font(Font.MONOSPACED, Font.PLAIN, 13);

  private final transient KeyLog log;
  private final transient KeyStates states;
  private final transient KeyboardPainter keyboard;
  private final String library;
  private transient BufferedImage buffer;

  KeyView(KeyLog log, KeyStates states, KeyboardPainter keyboard, String source) {
    this.log = log;
    this.states = states;
    this.keyboard = keyboard;
    this.library = "library: " + source;
    setBackground(BACKGROUND);
    setForeground(Color.BLACK);
  }

  /** Wide enough for a readable keyboard, within the screen. */
  @Override
  public Dimension getPreferredSize() {
    Dimension screen = Toolkit.getDefaultToolkit().getScreenSize();
    return new Dimension(Math.min(1240, screen.width - 40), Math.min(500, screen.height - 80));
  }

  /** "Held now: Shift_L (42), A (30)", or that nothing is. */
  String heldLine() {
    List<Short> held = states.held();
    if (held.isEmpty()) {
      return "Held now: nothing";
    }
    StringBuilder line = new StringBuilder("Held now:");
    for (short code : held) {
      line.append(line.length() > 9 ? ", " : " ")
          .append(KeyNames.nameOf(code)).append(" (").append(code).append(')');
    }
    return line.toString();
  }

  /**
   * "Latest: Home (89): scan E0 47, USB 0x4A, ...": the latest key event's
   * key in each numbering, or that there was none.
   */
  String latestLine() {
    List<KeyLog.Entry> entries = log.latest();
    if (entries.isEmpty()) {
      return "Latest: nothing yet";
    }
    short code = entries.get(0).code;
    return "Latest: " + KeyNames.nameOf(code) + " (" + code + "): " + KeyNumberings.of(code);
  }

  /**
   * Where the key with the code is drawn in the view at its present size:
   * on the keyboard, or in the row of extras once it has been drawn there;
   * null when it is in neither. On the event dispatch thread.
   */
  Rectangle keyBounds(short code) {
    layOut();
    return keyboard.boundsOf(code);
  }

  // Drawn over the old contents without clearing them first: no flicker.
  @Override
  public void update(Graphics graphics) {
    paint(graphics);
  }

  @Override
  public void paint(Graphics graphics) {
    int width = Math.max(1, getWidth());
    int height = Math.max(1, getHeight());
    if (buffer == null || buffer.getWidth() != width || buffer.getHeight() != height) {
      buffer = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
    }
    Graphics2D drawing = buffer.createGraphics();
    try {
      drawing.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING,
          RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
      drawing.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
      paintInto(drawing, width, height);
    } finally {
      drawing.dispose();
    }
    graphics.drawImage(buffer, 0, 0, null);
  }

  /** The log's width: its widest line and a margin each side. */
  private int logWidth() {
    return getFontMetrics(LOG).stringWidth(WIDEST_ENTRY) + 2 * MARGIN;
  }

  private int lineHeight() {
    return getFontMetrics(TEXT).getHeight();
  }

  /**
   * Places the keyboard: as large as the width left of the log allows, and
   * the height under the two heading lines, less the extras, the held line
   * and the latest key's line.
   */
  private void layOut() {
    int line = lineHeight();
    int top = 2 * MARGIN + 2 * line;
    int availableWidth = getWidth() - logWidth() - 3 * MARGIN;
    int availableHeight = getHeight() - top - 3 * MARGIN - 3 * line;
    double units = keyboard.height() + keyboard.unit() * 1.5;
    double scale = Math.min(availableWidth / (double) keyboard.width(), availableHeight / units);
    keyboard.place(MARGIN, top, Math.max(0.01, scale));
  }

  private void paintInto(Graphics2D graphics, int width, int height) {
    graphics.setColor(getBackground());
    graphics.fillRect(0, 0, width, height);
    layOut();
    FontMetrics metrics = graphics.getFontMetrics(TEXT);
    int line = metrics.getHeight();
    int y = MARGIN + metrics.getAscent();
    boolean focused = isFocusOwner();
    graphics.setFont(TEXT);
    graphics.setColor(focused ? FOCUS_COLOR : Color.GRAY);
    graphics.drawString(focused ? FOCUSED : UNFOCUSED, MARGIN, y);
    graphics.setColor(Color.GRAY);
    graphics.drawString(library, MARGIN, y + line);

    keyboard.paintKeys(graphics);
    double scale = keyboard.scale();
    int keyboardBottom = 2 * MARGIN + 2 * line + (int) Math.round(keyboard.height() * scale);
    int keyboardRight = MARGIN + (int) Math.round(keyboard.width() * scale);
    int unit = (int) Math.round(keyboard.unit() * scale);

    int extrasTop = keyboardBottom + MARGIN + unit / 3;
    graphics.setFont(TEXT);
    graphics.setColor(Color.DARK_GRAY);
    int captionWidth = metrics.stringWidth(EXTRAS) + MARGIN;
    graphics.drawString(EXTRAS, MARGIN, extrasTop + (unit + metrics.getAscent()) / 2);
    int hidden = keyboard.paintExtras(graphics, MARGIN + captionWidth, extrasTop,
        keyboardRight - MARGIN - captionWidth);
    graphics.setFont(TEXT);
    graphics.setColor(Color.GRAY);
    if (states.extras().isEmpty()) {
      graphics.drawString(NO_EXTRAS, MARGIN + captionWidth,
          extrasTop + (unit + metrics.getAscent()) / 2);
    } else if (hidden > 0) {
      graphics.drawString("and " + hidden + " more (see the log)", MARGIN,
          extrasTop + unit + line);
    }

    graphics.setFont(HELD_TEXT);
    graphics.setColor(Color.BLACK);
    graphics.drawString(heldLine(), MARGIN, extrasTop + unit + MARGIN + 2 * line);
    graphics.setFont(TEXT);
    graphics.drawString(latestLine(), MARGIN, extrasTop + unit + MARGIN + 3 * line);

    paintLog(graphics, width - logWidth() - MARGIN / 2, height);
  }

  /** The heading and as many of the latest entries as fit, from the top down. */
  private void paintLog(Graphics2D graphics, int left, int height) {
    FontMetrics metrics = graphics.getFontMetrics(LOG);
    int top = MARGIN;
    graphics.setColor(Color.WHITE);
    graphics.fillRect(left, top, logWidth(), height - 2 * MARGIN);
    graphics.setColor(Color.LIGHT_GRAY);
    graphics.drawRect(left, top, logWidth() - 1, height - 2 * MARGIN - 1);
    int y = top + MARGIN / 2 + metrics.getAscent();
    graphics.setColor(Color.BLACK);
    graphics.setFont(LOG.deriveFont(Font.BOLD));
    graphics.drawString(HEADING, left + MARGIN, y);
    graphics.setFont(LOG);
    for (String entry : logLines()) {
      y += metrics.getHeight();
      if (y > height - MARGIN - MARGIN / 2) {
        break;
      }
      graphics.drawString(entry, left + MARGIN, y);
    }
  }

  /**
   * The log's lines, latest first, a held key's repeated presses on one line:
   * the latest of them, with how many there were ("x12").
   */
  List<String> logLines() {
    List<KeyLog.Entry> entries = log.latest();
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < entries.size(); ) {
      KeyLog.Entry entry = entries.get(i);
      int run = 1;
      while (entry.pressed && i + run < entries.size() && entries.get(i + run).pressed
          && entries.get(i + run).code == entry.code) {
        run++;
      }
      lines.add(run == 1 ? entry.line() : entry.line() + "  x" + run);
      i += run;
    }
    return lines;
  }
}
