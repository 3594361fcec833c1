package strokelink.x11test;

import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.await;
import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.EventQueue;
import java.awt.GridLayout;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.JTextField;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * Dead keys of a German layout, whose presses the X input method takes (no
 * AWT key press is made for them): the handler of a Swing panel and of a
 * text field, both with input methods on as every Swing component has, gets
 * each such key pressed and released, and the text field still composes its
 * text. Run with the server's layout set to "de" and a UTF-8 locale.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class DeadKeysTest {
  private static JFrame frame;
  private static JPanel panel;
  private static JTextField field;

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    // Each check's component alone in the frame.
    boolean withField = args.length > 0 && args[0].equals("textField");
    EventQueue.invokeAndWait(() -> build(withField));
    show(frame);
    Checks checks = new Checks();
    checks.add("panel", DeadKeysTest::panel);
    checks.add("textField", DeadKeysTest::textField);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  private static void build(boolean withField) {
    frame = new JFrame("dead keys");
    frame.setName("dead keys frame");
    frame.setLayout(new GridLayout(1, 1));
    panel = new JPanel();
    panel.setName("panel");
    panel.setFocusable(true);
    field = new JTextField(20);
    field.setName("text field");
    frame.add(withField ? field : panel);
    frame.setSize(300, 200);
  }

  // ^ then space, ^ then a (TLDE is dead_circumflex on a German layout).
  private static void panel() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(panel, handler);
    try {
      focus(panel);
      type("TLDE", "SPCE");
      expectEquals("^ then space", "P41 R41 P57 R57", events(handler, 4));
      type("TLDE", "AC01");
      expectEquals("^ then a", "P41 R41 P30 R30", events(handler, 4));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(panel, null);
    }
  }

  private static void textField() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(field, handler);
    try {
      focus(field);
      type("TLDE", "AC01");
      expectEquals("^ then a", "P41 R41 P30 R30", events(handler, 4));
      await("the field composes its text", () -> !textOf(field).isEmpty());
      expectEquals("the field's text", "\u00e2", textOf(field));
    } finally {
      NativeLibrary.unregisterKeyEventHandler(field, null);
    }
  }

  private static String textOf(JTextField field) throws Exception {
    String[] text = new String[1];
    EventQueue.invokeAndWait(() -> text[0] = field.getText());
    return text[0];
  }
}
