package wyvra.gui.tessel.keyboard;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.util.List;

/** The key monitor's registered component: draws the latest entries of its log. */
final class KeyView extends Canvas {
  private static final long serialVersionUID = 1L;
  private static final int MARGIN = 12;
  private static final String FOCUSED = "Type: the latest key events come first.";
  private static final String UNFOCUSED = "Click here to give this window the keyboard.";
  private static final String HEADING = "    #  event    code  key";
  /** Wide enough for an entry with a long key name. */
  private static final String WIDEST_ENTRY = "99999  release 99999  Scroll_Lock";
  private static final Color FOCUS_COLOR = new Color(0x1a5fb4);

  private final transient KeyLog log;
  private final int lines;
  private final String library;

  KeyView(KeyLog log, int lines, String source) {
    this.log = log;
    this.lines = lines;
    this.library = "library: " + source;
    setFont(new Font(Font.MONOSPACED, Font.PLAIN, 15));
    setBackground(Color.WHITE);
    setForeground(Color.BLACK);
  }

  @Override
  public Dimension getPreferredSize() {
    FontMetrics metrics = getFontMetrics(getFont());
    int width = 0;
    for (String text : new String[] {FOCUSED, UNFOCUSED, library, WIDEST_ENTRY}) {
      width = Math.max(width, metrics.stringWidth(text));
    }
    return new Dimension(2 * MARGIN + width, 2 * MARGIN + (lines + 4) * metrics.getHeight());
  }

  // Drawn over the old contents without clearing them first: no flicker.
  @Override
  public void update(Graphics graphics) {
    paint(graphics);
  }

  @Override
  public void paint(Graphics graphics) {
    ((Graphics2D) graphics)
        .setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING,
            RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
    graphics.setColor(getBackground());
    graphics.fillRect(0, 0, getWidth(), getHeight());
    FontMetrics metrics = graphics.getFontMetrics(getFont());
    int lineHeight = metrics.getHeight();
    int y = MARGIN + metrics.getAscent();
    boolean focused = isFocusOwner();
    graphics.setColor(focused ? FOCUS_COLOR : Color.GRAY);
    graphics.drawString(focused ? FOCUSED : UNFOCUSED, MARGIN, y);
    y += lineHeight;
    graphics.setColor(Color.GRAY);
    graphics.drawString(library, MARGIN, y);
    y += 2 * lineHeight;
    graphics.setColor(getForeground());
    graphics.setFont(getFont().deriveFont(Font.BOLD));
    graphics.drawString(HEADING, MARGIN, y);
    graphics.setFont(getFont());
    List<String> entries = log.lines();
    for (int i = 0; i < entries.size() && i < lines; i++) {
      y += lineHeight;
      graphics.drawString(entries.get(i), MARGIN, y);
    }
  }
}
