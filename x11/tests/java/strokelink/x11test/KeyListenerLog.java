package strokelink.x11test;

import java.awt.event.KeyEvent;
import java.awt.event.KeyListener;

/**
 * The application's own key listener, as a recording handler: "P<code>" and
 * "R<code>" with the event's X keycode - 8 (XToolkit keeps the X keycode in
 * the event's raw code, which its parameter string shows).
 */
final class KeyListenerLog extends RecordingHandler implements KeyListener {
  @Override
  public void keyPressed(KeyEvent e) {
    record("P" + codeOf(e));
  }

  @Override
  public void keyReleased(KeyEvent e) {
    record("R" + codeOf(e));
  }

  @Override
  public void keyTyped(KeyEvent e) {}

  private static String codeOf(KeyEvent e) {
    String parameters = e.paramString();
    int at = parameters.indexOf(",rawCode=");
    if (at < 0) {
      return "?";
    }
    int end = parameters.indexOf(',', at + 1);
    return String.valueOf(Integer.parseInt(parameters.substring(at + 9, end)) - 8);
  }
}
