package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.await;
import static strokelink.x11test.Keyboard.click;
import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.Canvas;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.KeyEventDispatcher;
import java.awt.KeyboardFocusManager;
import java.awt.event.KeyEvent;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * The key stream a handler sees when the keyboard focus moves, on the JDK's
 * own AWT and real keys: every press it saw gets its release, once, when the
 * registered component loses the focus or its window; the real release that
 * comes later is not reported again; each key event is reported once; and
 * the application's own listeners see what they would without the library.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class FocusReleaseTest {
  private static Frame frame;
  private static Canvas left;
  private static Canvas right;
  private static final KeyListenerLog leftLog = new KeyListenerLog();

  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    EventQueue.invokeAndWait(FocusReleaseTest::build);
    show(frame);
    Checks checks = new Checks();
    checks.add("tabOut", FocusReleaseTest::tabOut);
    checks.add("shiftWhileTheOtherIsClicked", FocusReleaseTest::shiftWhileTheOtherIsClicked);
    checks.add("heldWhileAnotherFrameIsActivated", FocusReleaseTest::heldWhileAnotherFrameIsActivated);
    checks.add("heldKeyRepeats", FocusReleaseTest::heldKeyRepeats);
    checks.add("redispatchedEvent", FocusReleaseTest::redispatchedEvent);
    checks.add("consumedRelease", FocusReleaseTest::consumedRelease);
    checks.add("applicationListenerUnchanged", FocusReleaseTest::applicationListenerUnchanged);
    checks.add("heldWhileTheFrameIsDisposed", FocusReleaseTest::heldWhileTheFrameIsDisposed);
    boolean passed = checks.run(args);
    EventQueue.invokeAndWait(frame::dispose);
    System.exit(passed ? 0 : 1);
  }

  private static void build() {
    frame = new Frame("focus");
    frame.setName("focus frame");
    frame.setLayout(new GridLayout(1, 2));
    left = CanvasFrame.canvas("left canvas");
    right = CanvasFrame.canvas("right canvas");
    // Said explicitly: a canvas takes part in focus traversal (Tab) only then.
    left.setFocusable(true);
    right.setFocusable(true);
    left.addKeyListener(leftLog);
    frame.add(left);
    frame.add(right);
    frame.pack();
    frame.setLocation(0, 0);
  }

  /** Runs the steps with the left canvas registered and focused. */
  private static void withLeftRegistered(RecordingHandler handler, Checks.Check steps)
      throws Exception {
    focus(left);
    NativeLibrary.registerKeyEventHandler(left, handler);
    try {
      steps.run();
    } finally {
      NativeLibrary.unregisterKeyEventHandler(left, null);
    }
  }

  private static void tabOut() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    withLeftRegistered(handler, () -> {
      type("TAB");
      await("the right canvas has the focus", right::isFocusOwner);
      expectEquals("Tab out of the registered canvas", "P15 R15", events(handler, 2));
    });
  }

  private static void shiftWhileTheOtherIsClicked() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    withLeftRegistered(handler, () -> {
      type("+LFSH");
      String down = events(handler, 1);
      expect("Shift down (repeated while held, if it repeats): " + down, down.matches("P42( P42)*"));
      click(right);
      await("the right canvas has the focus", right::isFocusOwner);
      String released = events(handler, 1);
      expect("released at the focus change: " + released, released.matches("(P42 )*R42"));
      type("-LFSH");
      expectEquals("when Shift comes up", "", events(handler, 0));
      focus(left);
      type("AC01");
      expectEquals("the next key", "P30 R30", events(handler, 2));
    });
  }

  private static void heldWhileAnotherFrameIsActivated() throws Exception {
    Frame other = new Frame("other");
    other.setName("other frame");
    EventQueue.invokeAndWait(() -> {
      other.add(CanvasFrame.canvas("other canvas"));
      other.pack();
      other.setLocation(400, 300);
    });
    RecordingHandler handler = new RecordingHandler();
    try {
      withLeftRegistered(handler, () -> {
        type("+AC01");
        show(other);
        await("the registered frame lost the focus", () -> !frame.isFocused());
        type("-AC01");
        String got = events(handler, 2);
        expect("a key held while another frame is activated, its repeats, one release: " + got,
            got.matches("P30( P30)* R30"));
      });
    } finally {
      EventQueue.invokeAndWait(other::dispose);
      show(frame);
    }
  }

  private static void heldWhileTheFrameIsDisposed() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    withLeftRegistered(handler, () -> {
      type("+AC01");
      String pressed = events(handler, 1);
      expect("pressed, and repeated while held: " + pressed, pressed.matches("P30( P30)*"));
      EventQueue.invokeAndWait(frame::dispose);
      type("-AC01");
      // Repeats already on their way may still come in before the release.
      String released = events(handler, 1);
      expect("a key held while the frame is disposed, released once: " + released,
          released.matches("(P30 )*R30"));
      show(frame);
    });
  }

  private static void heldKeyRepeats() throws Exception {
    RecordingHandler handler = new RecordingHandler();
    withLeftRegistered(handler, () -> {
      type("+AC01");
      Thread.sleep(1200);
      type("-AC01");
      String got = events(handler, 2);
      expect("repeated presses, then one release: " + got,
          got.matches("P30( P30)+ R30"));
    });
  }

  private static void redispatchedEvent() throws Exception {
    // A dispatcher that hands the event to its component itself and lets
    // the focus manager dispatch it again.
    KeyEventDispatcher redispatcher = new KeyEventDispatcher() {
      @Override
      public boolean dispatchKeyEvent(KeyEvent e) {
        if (e.getComponent() == left && e.getID() != KeyEvent.KEY_TYPED) {
          KeyboardFocusManager.getCurrentKeyboardFocusManager().redispatchEvent(left, e);
        }
        return false;
      }
    };
    KeyboardFocusManager manager = KeyboardFocusManager.getCurrentKeyboardFocusManager();
    manager.addKeyEventDispatcher(redispatcher);
    RecordingHandler handler = new RecordingHandler();
    try {
      withLeftRegistered(handler, () -> {
        events(leftLog, 0);
        type("AC01", "RCTL");
        expectEquals("the listener, each event twice", 8, Keyboard.tokens(events(leftLog, 8)));
        expectEquals("one report per key event", "P30 R30 P101 R101", events(handler, 4));
      });
    } finally {
      manager.removeKeyEventDispatcher(redispatcher);
    }
  }

  // An application's KeyEventDispatcher consumes F1's release: the toolkit's
  // listeners never see it. The handler gets it before the next key, not
  // only at the next focus loss.
  private static void consumedRelease() throws Exception {
    KeyEventDispatcher consumer = new KeyEventDispatcher() {
      @Override
      public boolean dispatchKeyEvent(KeyEvent e) {
        return e.getID() == KeyEvent.KEY_RELEASED && e.getKeyCode() == KeyEvent.VK_F1;
      }
    };
    KeyboardFocusManager manager = KeyboardFocusManager.getCurrentKeyboardFocusManager();
    manager.addKeyEventDispatcher(consumer);
    RecordingHandler handler = new RecordingHandler();
    try {
      withLeftRegistered(handler, () -> {
        type("FK01");
        expectEquals("F1, its release consumed", "P59", events(handler, 1));
        type("AC01");
        expectEquals("the next key", "R59 P30 R30", events(handler, 3));
        // Held keys stay held: only keys that are up are released.
        type("+LFSH", "AC01");
        expectEquals("Shift held while A is typed", "P42 P30 R30", events(handler, 3));
        type("-LFSH");
        expectEquals("Shift's own release", "R42", events(handler, 1));
        // Typed in one go, the server has Shift up again before the event
        // thread reports S: Shift must still come up after S.
        type("+LFSH", "AC02", "-LFSH");
        expectEquals("Shift+S typed at once", "P42 P31 R31 R42", events(handler, 4));
      });
    } finally {
      manager.removeKeyEventDispatcher(consumer);
    }
  }

  private static void applicationListenerUnchanged() throws Exception {
    String[] keys = {"AC01", "RCTL", "LFSH", "KPEN", "HOME", "ESC"};
    focus(left);
    events(leftLog, 0);
    type(keys);
    String without = events(leftLog, 2 * keys.length);
    RecordingHandler handler = new RecordingHandler();
    withLeftRegistered(handler, () -> {
      type(keys);
      expectEquals("the application's listener, registered", without,
          events(leftLog, 2 * keys.length));
      expectEquals("the handler", "P30 R30 P101 R101 P42 R42 P100 R100 P89 R89 P1 R1",
          events(handler, 2 * keys.length));
    });
  }
}
